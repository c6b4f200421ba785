// The date_* built-ins over the C library's calendar.  Second counts are
// 64-bit, so dates before 1902 and after 2038 convert like any other.
#include "Function/Function_Date.h"

#include <cmath>
#include <ctime>

#include "Platform/Numbers.h"

namespace {

// Day counts for a common year, indexed by month minus 1; February's leap-year 29 is added in
// Date_DaysInMonth, not here.
constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The broken-down local (or UTC) time of a date; all fields 0 when the
// C library cannot represent it.
std::tm Split(double date, bool utc) {
  std::tm tm{};
  // Date_ToSeconds drops any fraction of a second before the C library sees the value.
  time_t t = static_cast<time_t>(Date_ToSeconds(date));
  std::tm* ok = utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm);
  // On failure the partly written fields are discarded; the zeroed tm has tm_year 0, which every
  // caller reads as the year 1900, and tm_mday 0.
  if (ok == nullptr) tm = std::tm{};
  return tm;
}

// Both helpers read only the value's real field, whatever its kind; Round sends a half to the
// nearer whole, while Trunc drops the fraction.
int32_t Round(const CValue& v) { return Num::RoundToInt32(v.val); }
int32_t Trunc(const CValue& v) { return Num::TruncToInt32(v.val); }

// Local broken-down time to a date (daylight saving left to the library).
double FromLocal(std::tm tm) {
  // -1 asks mktime to work out whether daylight saving applies at that local time instead of
  // forcing it on or off; mktime also normalises out-of-range fields, so 32 January becomes 1
  // February.
  tm.tm_isdst = -1;
  return Date_FromSeconds(static_cast<int64_t>(std::mktime(&tm)));
}

// The checking built-ins accept only their own count of whole reals.
bool WholeReals(int argc, const CValue* args, int expected, int32_t* out) {
  // The count must match exactly, so extra arguments also fail. Each value must be a real equal to
  // its own truncation: 12.0 passes as 12, 12.5 fails.
  if (argc != expected) return false;
  for (int i = 0; i < expected; ++i) {
    if (args[i].kind != VALUE_REAL) return false;
    int32_t whole = Num::TruncToInt32(args[i].val);
    if (static_cast<double>(whole) != args[i].val) return false;
    out[i] = whole;
  }
  return true;
}

// Second 60 is rejected, so a leap second never counts as a valid time.
bool ValidTime(int32_t hour, int32_t minute, int32_t second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Shifts a date in UTC: `change` adjusts one field, timegm normalises.
template <typename Change>
void Shift(CValue& result, int argc, CValue* args, Change change) {
  // The result stays 0 when fewer than two arguments arrive. Working in UTC keeps a
  // daylight-saving change from moving the clock time, and timegm carries overflow into larger
  // fields: 31 January plus one month becomes 31 February, read as 3 March in a common year.
  result.SetReal(0.0);
  if (argc < 2) return;
  std::tm tm = Split(args[0].val, true);
  change(tm, args[1]);
  result.SetReal(Date_FromSeconds(static_cast<int64_t>(timegm(&tm))));
}

// A real computed from the local broken-down time of argument 0.
template <typename Get>
void Part(CValue& result, int argc, CValue* args, Get get) {
  // Unlike Shift, the split is in local time, so the parts match the local clock; with no argument
  // the result stays 0.
  result.SetReal(0.0);
  if (argc < 1) return;
  std::tm tm = Split(args[0].val, false);
  result.SetReal(get(tm));
}

// Seconds since the start of the date's year; dayOffset is added to the day of month first, so
// DayOfYear passes 1 to make 1 January come out as day 1.
int32_t SecondOfYear(const std::tm& tm, int32_t dayOffset) {
  return Date_SecondOfYear(Num::Add32(tm.tm_year, 1900), Num::Add32(tm.tm_mon, 1), Num::Add32(tm.tm_mday, dayOffset),
                           tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Spans use the absolute difference in days, so argument order does not matter; each measure only
// rescales that day count, and the result keeps its fraction.
template <typename Measure>
void Span(CValue& result, int argc, CValue* args, Measure measure) {
  result.SetReal(0.0);
  if (argc < 2) return;
  result.SetReal(measure(std::fabs(args[0].val - args[1].val)));
}

// A NaN on either side is neither greater nor equal, so it compares as -1.
double Compare(double a, double b) {
  if (a > b) return 1.0;
  if (a == b) return 0.0;
  return -1.0;
}

// modf keeps the sign, so -1.25 gives -0.25 as its time part.
double Fraction(double v) {
  double whole = 0.0;
  return std::modf(v, &whole);
}

void Print(CValue& result, int argc, CValue* args, const char* format) {
  result.SetReal(0.0);
  if (argc < 1) return;
  std::tm tm = Split(args[0].val, false);
  char buffer[1024];
  // strftime returns 0 when the text would not fit, and the terminator then leaves an empty
  // string; otherwise length is below the buffer size, so the write stays in bounds.
  size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
  buffer[length] = '\0';
  result.SetString(buffer);
}

// std::time gives whole seconds, so the current date never carries a fraction of a second.
double Now() { return Date_FromSeconds(static_cast<int64_t>(std::time(nullptr))); }

}  // namespace

// --- Conversions and calendar helpers ---------------------------------------

double Date_FromSeconds(int64_t seconds) {
  // Dates count days, and 25569 is the day number this conversion gives second 0 of the C
  // library's epoch. The extra half second keeps the truncation in Date_ToSeconds from landing one
  // second low: 0 seconds becomes 25569 + 0.5/86400, which converts back to 0.5, truncated to 0.
  long double days = (static_cast<long double>(seconds) + 0.5L) / 86400.0L + 25569.0L;
  return static_cast<double>(days);
}

// The inverse of Date_FromSeconds; the fraction of a second is truncated toward zero.
int64_t Date_ToSeconds(double date) { return Num::TruncToInt64((date - 25569.0) * 86400.0); }

// Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool Date_IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

// Out-of-range months give 0 days rather than an error.
int32_t Date_DaysInMonth(int32_t month, int32_t year) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && Date_IsLeapYear(year)) return 29;
  return kMonthDays[month - 1];
}

// Year 0 is accepted; negative years are not.
bool Date_IsValidDate(int32_t day, int32_t month, int32_t year) {
  if (year < 0 || month < 1 || month > 12) return false;
  return day >= 1 && day <= Date_DaysInMonth(month, year);
}

int32_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  // Negative years give 0 without summing.
  if (year < 0) return 0;
  int32_t days = 0;
  // Sums the full months before `month`; the m <= 12 bound stops at a whole year for larger
  // months. For 1 March 2021: 31 + 28 = 59 days, then (59 + 1 - 1) * 86400 = 5097600 seconds.
  for (int32_t m = 1; m < month && m <= 12; ++m) days += Date_DaysInMonth(m, year);
  int32_t s = Num::Mul32(Num::Sub32(Num::Add32(days, day), 1), 86400);
  s = Num::Add32(s, Num::Mul32(hour, 3600));
  s = Num::Add32(s, Num::Mul32(minute, 60));
  return Num::Add32(s, second);
}

// --- Current date -------------------------------------------------------------

void F_DateCurrentDatetime(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(Now()); }
// Both give date and time, like date_current_datetime.
void F_DateCurrentDate(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(Now()); }
void F_DateCurrentTime(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(Now()); }

// --- Creating -----------------------------------------------------------------

void F_DateCreateDatetime(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 6) return;
  std::tm tm{};
  // Years before 1900 give a negative offset, clamped to 0, so they come out as 1900. The year is
  // rounded, the other fields truncated, and mktime normalises overflow such as hour 25.
  int32_t years = Num::Sub32(Round(args[0]), 1900);
  tm.tm_year = years < 0 ? 0 : years;
  tm.tm_mon = Num::Sub32(Trunc(args[1]), 1);
  tm.tm_mday = Trunc(args[2]);
  tm.tm_hour = Trunc(args[3]);
  tm.tm_min = Trunc(args[4]);
  tm.tm_sec = Trunc(args[5]);
  result.SetReal(FromLocal(tm));
}

void F_DateCreateDate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 3) return;
  std::tm tm{};
  // Here the rounded offset goes to mktime unclamped, and all three fields are rounded.
  tm.tm_year = Num::Sub32(Round(args[0]), 1900);
  tm.tm_mon = Num::Sub32(Round(args[1]), 1);
  tm.tm_mday = Round(args[2]);
  result.SetReal(FromLocal(tm));
}

void F_DateCreateTime(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 3) return;
  // Year, month and day stay 0, which mktime reads as 31 December 1899.
  std::tm tm{};
  tm.tm_hour = Round(args[0]);
  tm.tm_min = Round(args[1]);
  tm.tm_sec = Round(args[2]);
  result.SetReal(FromLocal(tm));
}

// --- Checking -----------------------------------------------------------------

void F_DateValidDatetime(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  int32_t v[6];
  // The arguments arrive as year, month, day, hour, minute, second, so the date check takes them
  // as day v[2], month v[1], year v[0].
  bool ok = WholeReals(argc, args, 6, v) && Date_IsValidDate(v[2], v[1], v[0]) && ValidTime(v[3], v[4], v[5]);
  result.SetReal(ok ? 1.0 : 0.0);
}

void F_DateValidDate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  int32_t v[3];
  bool ok = WholeReals(argc, args, 3, v) && Date_IsValidDate(v[2], v[1], v[0]);
  result.SetReal(ok ? 1.0 : 0.0);
}

void F_DateValidTime(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  int32_t v[3];
  bool ok = WholeReals(argc, args, 3, v) && ValidTime(v[0], v[1], v[2]);
  result.SetReal(ok ? 1.0 : 0.0);
}

// --- Shifting (UTC) -------------------------------------------------------------

void F_DateIncYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Whole years are added in UTC; 29 February plus one year normalises to 1 March.
  Shift(result, argc, args, [](std::tm& tm, const CValue& v) { tm.tm_year = Num::Add32(tm.tm_year, Round(v)); });
}

void F_DateIncMonth(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Shift(result, argc, args, [](std::tm& tm, const CValue& v) { tm.tm_mon = Num::Add32(tm.tm_mon, Round(v)); });
}

void F_DateIncWeek(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Shift(result, argc, args,
        [](std::tm& tm, const CValue& v) { tm.tm_mday = Num::Add32(tm.tm_mday, Num::Mul32(7, Round(v))); });
}

void F_DateIncDay(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Trunc rather than Round: 1.9 adds one day.
  Shift(result, argc, args, [](std::tm& tm, const CValue& v) { tm.tm_mday = Num::Add32(tm.tm_mday, Trunc(v)); });
}

void F_DateIncHour(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Shift(result, argc, args, [](std::tm& tm, const CValue& v) { tm.tm_hour = Num::Add32(tm.tm_hour, Round(v)); });
}

void F_DateIncMinute(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Shift(result, argc, args, [](std::tm& tm, const CValue& v) { tm.tm_min = Num::Add32(tm.tm_min, Round(v)); });
}

void F_DateIncSecond(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Shift(result, argc, args, [](std::tm& tm, const CValue& v) { tm.tm_sec = Num::Add32(tm.tm_sec, Round(v)); });
}

// --- Splitting (local time) -----------------------------------------------------

void F_DateGetYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(tm.tm_year) + 1900.0; });
}

void F_DateGetMonth(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return tm.tm_mon + 1.0; });
}

void F_DateGetWeek(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // tm_yday starts at 0, so 1 to 7 January is week 0 and 8 January is week 1.
  Part(result, argc, args, [](const std::tm& tm) { return std::floor(tm.tm_yday / 7.0); });
}

void F_DateGetDay(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(tm.tm_mday); });
}

void F_DateGetHour(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(tm.tm_hour); });
}

void F_DateGetMinute(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(tm.tm_min); });
}

void F_DateGetSecond(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(tm.tm_sec); });
}

void F_DateGetWeekday(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(tm.tm_wday); });
}

void F_DateGetSecondOfYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The count comes from the broken-down fields, so a daylight-saving change earlier in the year
  // does not shift it.
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(SecondOfYear(tm, 0)); });
}

void F_DateGetMinuteOfYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(SecondOfYear(tm, 0) / 60); });
}

void F_DateGetHourOfYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(SecondOfYear(tm, 0) / 3600); });
}

void F_DateGetDayOfYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // With offset 1, 1 January gives (0 + 2 - 1) * 86400 / 86400 = 1.
  Part(result, argc, args, [](const std::tm& tm) { return static_cast<double>(SecondOfYear(tm, 1) / 86400); });
}

void F_DateDaysInMonth(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Month and year come from the local date, so 15 February 2024 gives 29.
  Part(result, argc, args, [](const std::tm& tm) {
    return static_cast<double>(Date_DaysInMonth(tm.tm_mon + 1, Num::Add32(tm.tm_year, 1900)));
  });
}

void F_DateDaysInYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args,
       [](const std::tm& tm) { return Date_IsLeapYear(Num::Add32(tm.tm_year, 1900)) ? 366.0 : 365.0; });
}

void F_DateLeapYear(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) { return Date_IsLeapYear(Num::Add32(tm.tm_year, 1900)) ? 1.0 : 0.0; });
}

void F_DateIsToday(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Part(result, argc, args, [](const std::tm& tm) {
    // Now is split in local time like the argument; the same year and day of year means today.
    std::tm now = Split(Now(), false);
    bool same = tm.tm_year == now.tm_year && tm.tm_mon == now.tm_mon && tm.tm_yday == now.tm_yday;
    return same ? 1.0 : 0.0;
  });
}

// --- Spans ------------------------------------------------------------------------

void F_DateSecondSpan(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Span(result, argc, args, [](double d) { return d * 86400.0; });
}

void F_DateMinuteSpan(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Span(result, argc, args, [](double d) { return d * 86400.0 / 60.0; });
}

void F_DateHourSpan(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Span(result, argc, args, [](double d) { return d * 86400.0 / 3600.0; });
}

void F_DateDaySpan(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Span(result, argc, args, [](double d) { return d; });
}

void F_DateWeekSpan(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Span(result, argc, args, [](double d) { return d / 7.0; });
}

void F_DateMonthSpan(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // 30.4375 is 365.25 / 12, an average month, so month and year spans are averages rather than
  // calendar counts.
  Span(result, argc, args, [](double d) { return d / 30.4375; });
}

void F_DateYearSpan(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Span(result, argc, args, [](double d) { return d / 365.25; });
}

// --- Comparing and taking apart ---------------------------------------------------

void F_DateCompareDatetime(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(argc >= 2 ? Compare(args[0].val, args[1].val) : 0.0);
}

void F_DateCompareDate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Only the whole-day parts are compared, so 44000.9 and 44000.1 give 0.
  result.SetReal(argc >= 2 ? Compare(Trunc(args[0]), Trunc(args[1])) : 0.0);
}

void F_DateCompareTime(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Only the fractions, the time within the day, are compared; which day it is plays no part.
  result.SetReal(argc >= 2 ? Compare(Fraction(args[0].val), Fraction(args[1].val)) : 0.0);
}

void F_DateDateOf(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Drops the time part, truncating toward zero.
  result.SetReal(argc >= 1 ? Trunc(args[0]) : 0.0);
}

void F_DateTimeOf(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(argc >= 1 ? Fraction(args[0].val) : 0.0);
}

// --- Printing (local time) ----------------------------------------------------------

void F_DateDatetimeString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Day first, then month, with a 24-hour clock, in local time.
  Print(result, argc, args, "%d/%m/%Y %H:%M:%S");
}

void F_DateDateString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Print(result, argc, args, "%d/%m/%Y");
}

void F_DateTimeString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Print(result, argc, args, "%H:%M:%S");
}
