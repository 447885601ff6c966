#include "ks/foundation/natural_compare.h"

#include <QString>

namespace ks {

namespace {

bool is_digit(QChar c)
{
    if (c.unicode() < 128)
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return c.category() == QChar::Number_DecimalDigit;
}

// Compares the digit runs starting at a[i] and b[j] by value and moves both indices past
// them. Works on the digits themselves, so runs longer than any integer type compare right.
int compare_digit_runs(const QString& a, int& i, const QString& b, int& j)
{
    auto skip_zeros = [](const QString& s, int& k) {
        while (k < s.size() && is_digit(s[k]) && s[k].digitValue() == 0)
            ++k;
    };
    skip_zeros(a, i);
    skip_zeros(b, j);
    int a_start = i, b_start = j;
    while (i < a.size() && is_digit(a[i]))
        ++i;
    while (j < b.size() && is_digit(b[j]))
        ++j;
    int a_len = i - a_start, b_len = j - b_start;
    if (a_len != b_len)
        return a_len < b_len ? -1 : 1;
    for (int k = 0; k < a_len; ++k) {
        int da = a[a_start + k].digitValue(), db = b[b_start + k].digitValue();
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

} // namespace

bool compare_qstring_naturally(const QString& a, const QString& b)
{
    int i = 0, j = 0;
    for (;;) {
        if (i >= a.size())
            return j < b.size();
        if (j >= b.size())
            return false;
        bool da = is_digit(a[i]), db = is_digit(b[j]);
        if (da && db) {
            int c = compare_digit_runs(a, i, b, j);
            if (c != 0)
                return c < 0;
            continue;
        }
        if (da != db)
            return da;
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode();
        ++i;
        ++j;
    }
}

} // namespace ks
