#pragma once
// A plain client socket to a server of the test's own on 127.0.0.1.

namespace testing_support {

// A socket connected to 127.0.0.1:port, or -1; the caller closes it.
int connectToLoopback(int port);

} // namespace testing_support
