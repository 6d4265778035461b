#pragma once

namespace qmr::bench {
// Prints what the sandbox server holds and how soon it lets a client in under
// three hostile clients: one that asks for 2,000,000 rows and reads none, a
// hundred that send 15 MB requests at once, and 200 sockets that trickle their
// pre-log-in bytes and reconnect whenever they are cut off.
void SandboxFigures(int scale);
} // namespace qmr::bench
