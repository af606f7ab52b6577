#pragma once
// The key under which the limits per network address count a client: an IPv4 address as it
// is (an IPv4 address mapped into IPv6 as the IPv4 address), an IPv6 address by its /64
// prefix, which one subscriber usually holds whole; and whether an address is this
// machine's own (loopback), which --exempt-loopback frees from those limits.
#include <string>

namespace srv {

// "203.0.113.7" for 203.0.113.7 and ::ffff:203.0.113.7; "2001:db8:1:2::/64" for any address
// of that prefix. A text that is no address is its own key.
std::string addressKey(const std::string& address);

// Whether the address is a loopback one (127.0.0.0/8, ::1, or IPv4 loopback mapped to IPv6).
bool isLoopback(const std::string& address);

}  // namespace srv
