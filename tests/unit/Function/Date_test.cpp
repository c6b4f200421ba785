/*
 * Tests the date built-ins and the Date_ conversion helpers under them. A date is a real count of
 * days on which day 25569 is second 0, with half a second added on conversion. The DateBuiltins
 * fixture pins TZ to UTC and restores the process's own value afterwards, so field checks do not
 * depend on the machine. The local-zone test sets its own zone and shows that fields read in local
 * time while the date_inc_ shifts move in UTC.
 */
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "BuiltinTest.h"
#include "Function/Function_Date.h"
#include "Function/Function_Services.h"

namespace {

// Runs with a fixed time zone; the zone of the process comes back after.
class DateBuiltins : public BuiltinTest {
 protected:
  // InitMiscFunctions runs before the zone is pinned, so the built-ins that the tests call by name
  // are in place.
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
    // The old TZ is saved before SetZone overwrites it. hadTz_ tells an unset variable apart from
    // a set one, so TearDown can unset it instead of setting it.
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (hadTz_) savedTz_ = tz;
    SetZone("UTC0");
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", savedTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset must follow the environment change, or the C library keeps using the zone it loaded
    // earlier.
    tzset();
    BuiltinTest::TearDown();
  }
  // Changing TZ alone does not change the zone the time functions use; tzset re-reads it.
  static void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  // The hour, minute and second default to zero, so Date(2013, 1, 1) is midnight of that day.
  double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return Real("date_create_datetime", {R(y), R(mo), R(d), R(h), R(mi), R(s)});
  }

  bool hadTz_ = false;
  std::string savedTz_;
};

TEST(DateConversion, SecondsRoundTripIn64Bits) {
  // The half second makes whole counts truncate back to themselves: 1 second becomes 25569 +
  // 1.5/86400 days and converts back to 1.
  EXPECT_DOUBLE_EQ(Date_FromSeconds(0), 25569.0 + 0.5 / 86400.0);
  const int64_t counts[] = {0, 1, 59, 86399, 86400, 1368000000, 2147483647, 2147483648LL + 5, 4102444800LL,
                            253402300799LL};
  for (int64_t t : counts) EXPECT_EQ(Date_ToSeconds(Date_FromSeconds(t)), t) << t;
  // Before 1970 the half second moves the count up by one.
  const int64_t negatives[] = {-1, -10, -86400, -2208988800LL, -5000000000LL};
  // Trace: -1 becomes 25569 - 0.5/86400 days, which truncates to 0, that is t + 1.
  for (int64_t t : negatives) EXPECT_EQ(Date_ToSeconds(Date_FromSeconds(t)), t + 1) << t;
  // A NaN date has no second count, so Date_ToSeconds returns INT64_MIN as its marker.
  EXPECT_EQ(Date_ToSeconds(std::nan("")), INT64_MIN);
}

TEST(DateConversion, CalendarHelpers) {
  EXPECT_TRUE(Date_IsLeapYear(2000));
  EXPECT_FALSE(Date_IsLeapYear(1900));
  EXPECT_TRUE(Date_IsLeapYear(2012));
  EXPECT_FALSE(Date_IsLeapYear(2013));
  // The result counts seconds from the start of the year. 1 March 2012 follows 31 + 29 days, and
  // 01:02:03 adds 3723 seconds.
  EXPECT_EQ(Date_SecondOfYear(2012, 3, 1, 0, 0, 0), (31 + 29) * 86400);
  EXPECT_EQ(Date_SecondOfYear(2013, 3, 1, 1, 2, 3), (31 + 28) * 86400 + 3723);
  // A negative year gives 0 instead of an offset.
  EXPECT_EQ(Date_SecondOfYear(-1, 3, 1, 1, 2, 3), 0);
  EXPECT_FALSE(Date_IsValidDate(1, 1, -1));
}

TEST_F(DateBuiltins, CreateSplitAndPrint) {
  double d = Date(2012, 5, 17, 13, 4, 5);
  // With the zone at UTC0, 13:04:05 on 17 May 2012 is exactly this Unix second count.
  EXPECT_EQ(Date_ToSeconds(d), 1337259845);
  struct Case {
    const char* name;
    double expected;
  };
  // Day 138 is 31 + 29 + 31 + 30 + 17. The hour, minute and second of the year start from the 137
  // whole days before it. The week values in this file agree with (day of year - 1) / 7 truncated:
  // 137 / 7 gives 19 here.
  const Case parts[] = {
      {"date_get_year", 2012},  {"date_get_month", 5},   {"date_get_day", 17},    {"date_get_hour", 13},
      {"date_get_minute", 4},   {"date_get_second", 5},  {"date_get_weekday", 4}, {"date_get_week", 19},
      {"date_get_day_of_year", 138}, {"date_get_hour_of_year", 137 * 24 + 13},
      {"date_get_minute_of_year", (137 * 24 + 13) * 60 + 4},
      {"date_get_second_of_year", ((137 * 24 + 13) * 60 + 4) * 60 + 5},
      {"date_days_in_month", 31}, {"date_days_in_year", 366}, {"date_leap_year", 1},
  };
  for (const Case& c : parts) EXPECT_EQ(Real(c.name, {R(d)}), c.expected) << c.name;
  // Strings use day/month/year with two-digit fields and a 24-hour clock.
  EXPECT_EQ(Text("date_datetime_string", {R(d)}), "17/05/2012 13:04:05");
  EXPECT_EQ(Text("date_date_string", {R(Real("date_create_date", {R(2013), R(4), R(5)}))}), "05/04/2013");
  EXPECT_EQ(Text("date_time_string", {R(d)}), "13:04:05");

  // Out-of-range fields are normalised; a year before 1900 counts as 1900.
  EXPECT_EQ(Text("date_date_string", {R(Date(2012, 13, 1))}), "01/01/2013");
  // Day 0 of March normalises to the last day of February, which is the 29th in the leap year
  // 2012.
  EXPECT_EQ(Text("date_date_string", {R(Real("date_create_date", {R(2012), R(3), R(0)}))}), "29/02/2012");
  // The 1900 floor shows up through date_create_datetime, whereas date_create_date keeps 1850 in
  // the next test.
  EXPECT_EQ(Real("date_get_year", {R(Date(1850, 1, 1))}), 1900);
  // Truncated versus rounded fields.
  EXPECT_EQ(Real("date_get_month", {R(Date(2012, 5.9, 1))}), 5);
  EXPECT_EQ(Real("date_get_month", {R(Real("date_create_date", {R(2012), R(5.9), R(1)}))}), 6);
}

// These dates lie outside the signed 32-bit second range, after 2038 and before 1901, and must
// still round-trip through creation and printing.
TEST_F(DateBuiltins, DatesBeyondThe32BitSecondRange) {
  double late = Real("date_create_date", {R(2100), R(7), R(4)});
  EXPECT_EQ(Text("date_date_string", {R(late)}), "04/07/2100");
  EXPECT_EQ(Real("date_get_year", {R(late)}), 2100);
  double early = Real("date_create_date", {R(1850), R(1), R(2)});
  EXPECT_EQ(Text("date_date_string", {R(early)}), "02/01/1850");
  // A time alone lies on 31 December 1899; before 1970 the half second of
  // the date makes the truncated count one second later.
  double t = Real("date_create_time", {R(10), R(30), R(0)});
  EXPECT_EQ(Text("date_datetime_string", {R(t)}), "31/12/1899 10:30:01");
  // 10:30 is 10.5/24 of a day. The tolerance allows for the half second held in the date.
  EXPECT_NEAR(Real("date_time_of", {R(t)}), 10.5 / 24.0, 1e-5);
}

TEST_F(DateBuiltins, LocalZoneRoundTripsWhileShiftsAreUtc) {
  // The test sets a zone with daylight time; in May it is four hours behind UTC, as the next check
  // shows.
  SetZone("EST5EDT,M3.2.0,M11.1.0");
  double d = Date(2012, 5, 17, 13, 4, 5);
  EXPECT_EQ(Date_ToSeconds(d), 1337259845 + 4 * 3600);  // 13:04:05 EDT is 17:04:05 UTC
  // Fields and strings read back in the same local zone, so the local time that was created comes
  // back unchanged.
  EXPECT_EQ(Real("date_get_hour", {R(d)}), 13);
  EXPECT_EQ(Text("date_datetime_string", {R(d)}), "17/05/2012 13:04:05");
  // Across the change back to standard time a UTC day keeps 24 hours, so
  // the local clock moves back by one.
  double before = Date(2012, 11, 3, 12, 0, 0);
  // date_inc_day adds 24 UTC hours. The clock goes back one hour in between, so noon on the 3rd
  // becomes 11:00 on the 4th.
  double after = Real("date_inc_day", {R(before), R(1)});
  EXPECT_EQ(Real("date_get_hour", {R(after)}), 11);
  EXPECT_EQ(Real("date_get_day", {R(after)}), 4);
}

TEST_F(DateBuiltins, ShiftsNormaliseAcrossMonthAndYearEnds) {
  struct Case {
    const char* name;
    double start[3];
    double amount;
    const char* expected;
  };
  // Month and year shifts keep the day number and let it overflow. 31 January plus a month is "31
  // February", which becomes 3 March in 2013 and 2 March in 2012. 29 February 2012 plus one year
  // becomes 1 March 2013, while plus four years lands on a leap day.
  const Case cases[] = {
      {"date_inc_month", {2013, 1, 31}, 1, "03/03/2013 12:00:00"},
      {"date_inc_month", {2012, 1, 31}, 1, "02/03/2012 12:00:00"},
      {"date_inc_month", {2012, 12, 15}, 1, "15/01/2013 12:00:00"},
      {"date_inc_month", {2012, 1, 15}, -1, "15/12/2011 12:00:00"},
      {"date_inc_year", {2012, 2, 29}, 1, "01/03/2013 12:00:00"},
      {"date_inc_year", {2012, 2, 29}, 4, "29/02/2016 12:00:00"},
      {"date_inc_day", {2012, 2, 28}, 1.9, "29/02/2012 12:00:00"},
      {"date_inc_day", {2013, 1, 1}, -1, "31/12/2012 12:00:00"},
      {"date_inc_week", {2012, 12, 28}, 1, "04/01/2013 12:00:00"},
      {"date_inc_hour", {2012, 12, 31}, 1.5, "31/12/2012 14:00:00"},
      {"date_inc_hour", {2012, 12, 31}, 2.5, "31/12/2012 14:00:00"},
      {"date_inc_hour", {2012, 12, 31}, 12, "01/01/2013 00:00:00"},
      {"date_inc_minute", {2012, 12, 31}, 61, "31/12/2012 13:01:00"},
      {"date_inc_second", {2012, 12, 31}, -43201, "30/12/2012 23:59:59"},
  };
  // Fractional amounts follow the rows: a 1.9-day shift moves one day, and both 1.5 and 2.5 hours
  // move the clock from 12:00 to 14:00.
  for (const Case& c : cases) {
    // Every start is at noon. Twelve hours therefore reaches midnight of the next year, and -43201
    // seconds goes back to one second before midnight.
    double start = Date(static_cast<int>(c.start[0]), static_cast<int>(c.start[1]), static_cast<int>(c.start[2]), 12);
    double shifted = Real(c.name, {R(start), R(c.amount)});
    EXPECT_EQ(Text("date_datetime_string", {R(shifted)}), c.expected) << c.name << " " << c.amount;
  }
}

TEST_F(DateBuiltins, DayAndWeekOfTheYear) {
  EXPECT_EQ(Real("date_get_day_of_year", {R(Date(2013, 1, 1))}), 1);
  // The day of the year counts from 1 and does not move within the day, even at 23:59:59.
  EXPECT_EQ(Real("date_get_day_of_year", {R(Date(2013, 1, 1, 23, 59, 59))}), 1);
  EXPECT_EQ(Real("date_get_day_of_year", {R(Date(2012, 12, 31))}), 366);
  EXPECT_EQ(Real("date_get_second_of_year", {R(Date(2013, 1, 1))}), 0);
  // By the (day - 1) / 7 reading, 7 January gives 6/7 = 0 and 8 January gives 7/7 = 1.
  EXPECT_EQ(Real("date_get_week", {R(Date(2013, 1, 7))}), 0);
  EXPECT_EQ(Real("date_get_week", {R(Date(2013, 1, 8))}), 1);
  EXPECT_EQ(Real("date_days_in_month", {R(Date(2013, 2, 10))}), 28);
  EXPECT_EQ(Real("date_days_in_month", {R(Date(2000, 2, 10))}), 29);
  // 1900 is divisible by 100 but not by 400, so it is not a leap year.
  EXPECT_EQ(Real("date_days_in_year", {R(Date(1900, 6, 1))}), 365);
  EXPECT_EQ(Real("date_leap_year", {R(Date(1900, 6, 1))}), 0);
}

TEST_F(DateBuiltins, Validity) {
  struct Case {
    const char* name;
    std::vector<CValue> args;
    double expected;
  };
  // Bad input gives 0 instead of an error: a fractional day, a string year, a missing third
  // argument, a NaN year or a day past the month's end.
  const Case cases[] = {
      {"date_valid_date", {R(2000), R(2), R(29)}, 1},
      {"date_valid_date", {R(1900), R(2), R(29)}, 0},
      {"date_valid_date", {R(2012), R(2), R(29.5)}, 0},
      {"date_valid_date", {R(2012), R(13), R(1)}, 0},
      {"date_valid_date", {R(-1), R(1), R(1)}, 0},
      {"date_valid_date", {R(2012), R(4), R(31)}, 0},
      {"date_valid_date", {S("2012"), R(4), R(1)}, 0},
      {"date_valid_date", {R(2012), R(4)}, 0},
      {"date_valid_date", {R(std::nan("")), R(4), R(1)}, 0},
      {"date_valid_time", {R(24), R(0), R(0)}, 0},
      {"date_valid_time", {R(23), R(59), R(59)}, 1},
      {"date_valid_time", {R(0), R(60), R(0)}, 0},
      {"date_valid_datetime", {R(2012), R(12), R(31), R(23), R(59), R(59)}, 1},
      {"date_valid_datetime", {R(2012), R(12), R(31), R(23), R(59), R(60)}, 0},
      {"date_valid_datetime", {R(2013), R(2), R(29), R(0), R(0), R(0)}, 0},
  };
  for (const Case& c : cases) {
    // The index &c - cases names the failing row, since several rows share a built-in name.
    EXPECT_EQ(CallWith(c.name, c.args).val, c.expected) << c.name << " case " << (&c - cases);
  }
}

TEST_F(DateBuiltins, SpansAndComparisons) {
  struct Case {
    const char* name;
    double a, b, expected;
  };
  // A span is the gap in its unit and is positive even when a is earlier than b, as the second
  // span shows. One month is exactly 30.4375 days and two years exactly 730.5 days.
  // date_compare_date looks only at the whole day and date_compare_time only at the fraction, and
  // a NaN compares as -1.
  const Case cases[] = {
      {"date_day_span", 25570, 25569, 1},       {"date_hour_span", 25570, 25569, 24},
      {"date_minute_span", 25570, 25569, 1440}, {"date_second_span", 25569, 25570, 86400},
      {"date_week_span", 25583, 25569, 2},      {"date_month_span", 25569 + 30.4375, 25569, 1},
      {"date_year_span", 25569, 25569 + 730.5, 2},
      {"date_compare_datetime", 2, 1, 1},       {"date_compare_datetime", 1, 1, 0},
      {"date_compare_datetime", 1, 2, -1},      {"date_compare_datetime", std::nan(""), 1, -1},
      {"date_compare_date", 25569.9, 25569.1, 0}, {"date_compare_date", 25570.1, 25569.9, 1},
      {"date_compare_time", 25569.9, 25569.1, 1}, {"date_compare_time", 25570.1, 25569.9, -1},
      {"date_compare_time", std::nan(""), 0.5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(c.name, {R(c.a), R(c.b)}), c.expected) << c.name << " " << c.a << " " << c.b;
  }
  // date_date_of drops the fraction, leaving midnight of the same day.
  EXPECT_EQ(Real("date_date_of", {R(25569.75)}), 25569);
  EXPECT_DOUBLE_EQ(Real("date_time_of", {R(25569.75)}), 0.75);
  // date_time_of keeps the sign, so -1.25 gives -0.25 instead of a fraction counted from a floor.
  EXPECT_DOUBLE_EQ(Real("date_time_of", {R(-1.25)}), -0.25);
}

TEST_F(DateBuiltins, CurrentDateCarriesDayAndTime) {
  // before is taken ahead of the calls, and the five-second window allows for a slow run.
  int64_t before = static_cast<int64_t>(std::time(nullptr));
  const char* names[] = {"date_current_datetime", "date_current_date", "date_current_time"};
  for (const char* name : names) {
    double now = Real(name, {});
    int64_t seconds = Date_ToSeconds(now);
    EXPECT_GE(seconds, before) << name;
    EXPECT_LE(seconds, before + 5) << name;
    EXPECT_EQ(Real("date_is_today", {R(now)}), 1) << name;
    // now - 1 lies one whole day earlier, so it can never be today.
    EXPECT_EQ(Real("date_is_today", {R(now - 1)}), 0) << name;
  }
}

}  // namespace
