/*
 * Converts between Timestamp values and RFC 3339 text, and reads the current local time. All three
 * paths go through a day count from 1970-01-01. Formatting splits local seconds (UTC seconds plus
 * the stored offset) into days and seconds of day, then turns the days into a date. Parsing checks
 * the fixed-width fields, turns the date back into days and subtracts the offset. nowLocal finds
 * the offset by comparing the local calendar fields with the UTC seconds.
 */
#include "base/timestamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace dravna {

// Howard Hinnant's civil-date conversions (public domain algorithms).
static int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so the leap day falls last; January and February count as the
    // previous year. An era is 400 years of 146097 days, and the division rounds down for negative
    // years.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: z = 0 gives 1970-01-01 and z = -1 gives 1969-12-31.
static void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Rounds toward negative infinity, where C++ truncates: floorDiv(-1, 86400) is -1, while -1 /
// 86400 is 0. This keeps moments before 1970 on the right day, with seconds of day in 0..86399.
static int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string formatRfc3339(const Timestamp& t) {
    // Fields are printed in the zone they were written in, so the offset is added before
    // splitting. For example, unixSeconds 0, offset 3600 and nanos 500000000 give local 3600, day
    // 0 and second 3600, and print 1970-01-01T01:00:00.5+01:00.
    const int64_t local = t.unixSeconds + t.offsetSeconds;
    const int64_t days = floorDiv(local, 86400);
    const int64_t secs = local - days * 86400;
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    std::string out = buf;
    if (t.nanos != 0) {
        std::snprintf(buf, sizeof buf, ".%09d", t.nanos);
        std::string frac = buf;
        while (frac.back() == '0') frac.pop_back();
        out += frac;
    }
    if (t.offsetSeconds == 0) return out + "Z";
    // The offset is written as hours and minutes; any leftover seconds of the offset are not
    // written.
    const int off = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", t.offsetSeconds < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    return out + buf;
}

// Reads exactly n ASCII digits at pos. It fails if they run past the end or if any byte is not a
// digit, and out may be partly filled on failure.
static bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

std::optional<Timestamp> parseRfc3339(std::string_view s) {
    int y, mo, d, h, mi, se;
    // Matches the fixed 19-byte prefix YYYY-MM-DDTHH:MM:SS. digits checks its own bounds, and the
    // size test before s[4] keeps the later indexes in range. A lowercase t is accepted as well.
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':' ||
        !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
        return std::nullopt;
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Days are checked against each month's longest length, so February allows 29 here and the
    // leap test below rejects 29 February in other years. A seconds value of 60 is rejected.
    if (mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] || h > 23 || mi > 59 || se > 59) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap) return std::nullopt;
    size_t pos = 19;
    Timestamp t;
    t.nanos = 0;
    if (pos < s.size() && s[pos] == '.') {
        size_t start = ++pos;
        int64_t frac = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Only the first nine fraction digits count; later ones are read past and dropped, so
            // .1234567891 gives 123456789 nanoseconds.
            if (pos - start < 9) frac = frac * 10 + (s[pos] - '0');
            ++pos;
        }
        if (pos == start) return std::nullopt;
        // Scales short fractions up to nanoseconds: .5 reads as 5 and becomes 500000000.
        for (size_t n = pos - start; n < 9; ++n) frac *= 10;
        t.nanos = static_cast<int32_t>(frac);
    }
    // A zone designator is required, so text that ends after the seconds or the fraction is
    // rejected.
    if (pos >= s.size()) return std::nullopt;
    int offset = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        int oh, om;
        if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, om) ||
            oh > 23 || om > 59)
            return std::nullopt;
        // -05:30 gives -19800. pos then moves past the six bytes of sign, hours, colon and
        // minutes.
        offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    t.offsetSeconds = offset;
    // The written fields are local time, so subtracting the offset gives UTC:
    // 1970-01-01T01:00:00+01:00 yields unixSeconds 0.
    t.unixSeconds = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
                    mi * 60 + se - offset;
    return t;
}

Timestamp nowLocal() {
    const auto now = std::chrono::system_clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // Flooring keeps the nanosecond remainder in 0..999999999 even for clock values before 1970.
    const std::time_t secs = static_cast<std::time_t>(floorDiv(ns, 1000000000));
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &secs);
#else
    localtime_r(&secs, &tm);
#endif
    // The offset is what the local calendar fields say minus UTC; this avoids
    // timegm and tm_gmtoff, which not every C library has.
    const int64_t localSecs = daysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                            static_cast<unsigned>(tm.tm_mday)) * 86400 +
                              tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    Timestamp t;
    t.unixSeconds = secs;
    t.nanos = static_cast<int32_t>(ns - static_cast<int64_t>(secs) * 1000000000);
    // Positive when the local fields are ahead of UTC: fields two hours ahead give 7200.
    t.offsetSeconds = static_cast<int32_t>(localSecs - secs);
    return t;
}

}  // namespace dravna
