// The Japanese input method control. ZARO_FEP picks it (auto, fcitx5, none).
#pragma once

// Finds the input method, remembers its state and switches it off. Returns
// the kind found: 0 none, 1 fcitx5.
int fep_start();
void fep_on();   // traced as "fep on"
void fep_off();  // traced as "fep off"
// Restores the state remembered by fep_start.
void fep_end();
