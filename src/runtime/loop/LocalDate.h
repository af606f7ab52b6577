#pragma once
// A date and time in the local time zone, read from the host's wall clock (virtual
// in the headless host). Months count from 0 and days of the week from Sunday = 0,
// as the game's date code expects.
namespace rt {

struct LocalDate {
    int fullYear = 1970;
    int month = 0;  // 0..11
    int date = 1;   // 1..31
    int day = 4;    // 0 = Sunday
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
    double time = 0;  // ms since 1970 UTC

    // Now, from the current host (the system clock when there is none).
    static LocalDate now();
    static LocalDate fromTime(double msSinceEpoch);
};

}  // namespace rt
