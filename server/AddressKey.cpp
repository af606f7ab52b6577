/*
 * Parses address text without throwing, then unwraps IPv4-mapped IPv6 before deciding, so both
 * spellings of an IPv4 client agree.
 */
#include "server/AddressKey.h"

#include <boost/asio/ip/address.hpp>

namespace srv {

std::string addressKey(const std::string& address) {
    namespace ip = boost::asio::ip;
    boost::system::error_code ec;
    ip::address a = ip::make_address(address, ec);
    if (ec) return address;
    if (a.is_v4()) return a.to_v4().to_string();
    ip::address_v6 v6 = a.to_v6();
    if (v6.is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, v6).to_string();
    ip::address_v6::bytes_type bytes = v6.to_bytes();
    // Clears the low 64 bits: 2001:db8:1:2:a::5 becomes 2001:db8:1:2::. Rebuilding from bytes
    // alone also drops any scope id.
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return ip::address_v6(bytes).to_string() + "/64";
}

bool isLoopback(const std::string& address) {
    namespace ip = boost::asio::ip;
    boost::system::error_code ec;
    ip::address a = ip::make_address(address, ec);
    if (ec) return false;
    if (a.is_v6() && a.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, a.to_v6()).is_loopback();
    return a.is_loopback();
}

}  // namespace srv
