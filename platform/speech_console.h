// Speech and the console side by side: each key read goes to speech (the
// cut-off, F9's answers), each character the line editor takes in or back is
// echoed, and a notice that speech is off is beeped three
// times and shown on row 25 between keys, on the program's own thread.
#pragma once

// Gives the console its key hooks; call after con_start.
void speech_attach_console();
