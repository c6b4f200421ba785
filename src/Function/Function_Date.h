// The date_* built-ins.  A date is a real: whole days since 30 December 1899
// 00:00 UTC with the time of day as the fraction (day 25569 is 1 January
// 1970).  Dates are created, split and printed in local time and shifted in
// UTC through the C library's calendar; second counts are 64-bit.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

// (t + 0.5) / 86400 + 25569 in extended precision: the middle of second t.
double Date_FromSeconds(int64_t seconds);
// (date - 25569) x 86400 truncated toward zero; a date that is not a number
// or lies beyond the 64-bit range gives INT64_MIN.
int64_t Date_ToSeconds(double date);
bool Date_IsLeapYear(int32_t year);
// Month 1..12 and day 1..length of that month; false for a negative year.
bool Date_IsValidDate(int32_t day, int32_t month, int32_t year);
// Days of the month (1..12) in that year; 0 for a month out of range.
int32_t Date_DaysInMonth(int32_t month, int32_t year);
// (days of the months before `month` + day - 1) x 86400 + hour x 3600 +
// minute x 60 + second in 32-bit arithmetic; 0 for a negative year.
int32_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

void F_DateCurrentDatetime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCurrentDate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCurrentTime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCreateDatetime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCreateDate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCreateTime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateValidDatetime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateValidDate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateValidTime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIncYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIncMonth(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIncWeek(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIncDay(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIncHour(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIncMinute(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIncSecond(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetMonth(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetWeek(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetDay(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetHour(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetMinute(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetSecond(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetWeekday(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetDayOfYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetHourOfYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetMinuteOfYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateGetSecondOfYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateYearSpan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateMonthSpan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateWeekSpan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateDaySpan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateHourSpan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateMinuteSpan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateSecondSpan(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCompareDatetime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCompareDate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateCompareTime(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateDateOf(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateTimeOf(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateDatetimeString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateDateString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateTimeString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateDaysInMonth(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateDaysInYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateLeapYear(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DateIsToday(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
