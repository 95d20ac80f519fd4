// SPDX-License-Identifier: MIT
#pragma once

namespace brevenor::test {

// Routes every connection of the process through a proxy factory that lets loopback hosts
// through and stops the program on any other host, before a packet leaves.
void installNetworkGuard();

} // namespace brevenor::test
