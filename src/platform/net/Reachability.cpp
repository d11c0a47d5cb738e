/*
 * Joins the interface names found in the kernel's route tables with the system's interface list,
 * and answers yes at the first non-loopback interface that is up, running and in both.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace ds {

namespace {

// Interfaces that carry at least one route, from the kernel's IPv4 and IPv6 route tables.
std::set<std::string> routedInterfaces() {
  std::set<std::string> out;
  std::ifstream v4("/proc/net/route");
  std::string line;
  std::getline(v4, line);  // header
  while (std::getline(v4, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway;
    unsigned flags = 0;
    // The flags column is hexadecimal: "0003" has the low bit set and counts, "0002" does not.
    if (fields >> iface >> destination >> gateway >> std::hex >> flags && (flags & 0x1)) out.insert(iface);
  }
  std::ifstream v6("/proc/net/ipv6_route");
  while (std::getline(v6, line)) {
    std::istringstream fields(line);
    std::string field, last;
    int n = 0;
    while (fields >> field) last = field, ++n;
    // The device name is the last of ten fields, so a line of any other length is dropped.
    if (n == 10 && last != "lo") out.insert(last);
  }
  return out;
}

}  // namespace

bool machineHasNetwork() {
  const std::set<std::string> routed = routedInterfaces();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    const unsigned flags = a->ifa_flags;
    if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING) || !a->ifa_name) continue;
    found = routed.count(a->ifa_name) > 0;
  }
  // The loop ends through `found` rather than a return, so the list is freed here on either
  // answer.
  freeifaddrs(list);
  return found;
}

}  // namespace ds
