#pragma once
#include <lcms2.h>

#include <cstddef>
#include <string>

namespace test_support {

// The English description of an ICC profile held in memory, as Little CMS reads it.
inline std::string profile_description(const void* data, size_t size)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    if (!profile)
        return "no profile";
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof(text));
    cmsCloseProfile(profile);
    return text;
}

} // namespace test_support
