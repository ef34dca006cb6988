// Sockets for the tests' stand-in servers: a listener on 127.0.0.1 and a
// send that gives up only when the peer has gone.
#pragma once
#include <string>

// Listens on 127.0.0.1:port (0: a free port); the port it got in *bound.
// -1 when it cannot bind or listen.
int listen_on_loopback(int port, int* bound);

// Sends all of b, blocking; false once the peer has gone (no SIGPIPE).
bool send_all(int fd, const std::string& b);
