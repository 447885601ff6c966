/*
 * Maps each component name to its configured revision. version reads the application's entry with
 * at, and versions returns the whole map by value, so callers cannot change the stored map through
 * it.
 */
#include "ks/foundation/git_version.h"

#include "ks/foundation/git_revisions.h"

namespace git_version {

const std::map<std::string, std::string> _versions = {
    {"application", HALVARO_REVISION_APPLICATION},
    {"ks_infrastructure", HALVARO_REVISION_KS_INFRASTRUCTURE},
    {"ks_toolkit", HALVARO_REVISION_KS_TOOLKIT},
};

std::string version()
{
    return _versions.at("application");
}

std::map<std::string, std::string> versions()
{
    return _versions;
}

std::string versions_formatted()
{
    std::string text;
    for (const auto& entry : _versions)
        text += "Component: " + entry.first + "\tVersion: " + entry.second + "\n";
    return text;
}

} // namespace git_version
