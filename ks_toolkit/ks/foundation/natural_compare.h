#pragma once
class QString;

namespace ks {

// True when a sorts before b: runs of digits compare by their value (any length, leading zeros
// ignored), a digit sorts before a non-digit, other characters by their UTF-16 code units.
bool compare_qstring_naturally(const QString& a, const QString& b);

} // namespace ks
