// The machine's own answer to "is there a network": a non-loopback interface that is up and
// running and carries a route. Reads /proc and the interface list; fast, but kept off the frame.
#pragma once

namespace ds {

bool machineHasNetwork();

}  // namespace ds
