#pragma once
#include <map>
#include <string>

// Source revisions of the three components, recorded when the build was configured: seven
// lower-case hexadecimal digits each, "0000000" when built outside a git checkout.
namespace git_version {

extern const std::map<std::string, std::string> _versions;

// The application's revision.
std::string version();
std::map<std::string, std::string> versions();
// "Component: <name>\tVersion: <revision>\n" per component, in name order.
std::string versions_formatted();

} // namespace git_version
