// The sun's and the moon's positions and the instants the Chinese calendar is
// built on; internal to the calendar. Instants are Julian days: `jde` in
// Terrestrial Time for positions, UT (civil time) for everything else.
#pragma once

#include <chrono>

namespace tavin::zh::datetime::calendar {

// Returns the sun's apparent geocentric longitude, on the true ecliptic of
// date, in degrees [0, 360): ERFA's earth ephemeris (eraEpv00), aberration and
// IAU 2000B nutation, good to an arcsecond or so (a few seconds of time).
double apparent_solar_longitude(double jde);

// Returns the moon's apparent geocentric longitude likewise, from ERFA's
// lunar theory (eraMoon98), good to some arcseconds (a few seconds of time
// for a new moon, as the moon gains on the sun 0.5" a second).
double apparent_lunar_longitude(double jde);

// Returns ΔT = TT − UT in seconds for a (fractional) Gregorian year.
double delta_t_seconds(double year);

// Returns the instant at which the sun's apparent longitude reaches
// `longitude` degrees, searching from `guess` (within a few days of it).
double solar_longitude_instant(double longitude, double guess);

// Returns the new moon (the moon's apparent longitude equal to the sun's)
// nearest `guess`, which must be within a week of it.
double new_moon_instant(double guess);

// Returns the instant of a mean new moon within half a month of `ut`.
double mean_new_moon_near(double ut);

// Returns the day in China Standard Time (UTC+8) in which `ut` falls.
std::chrono::sys_days china_day(double ut);

// Returns the Julian day of 00:00 UT of `day`.
double julian_day(std::chrono::sys_days day);

}  // namespace tavin::zh::datetime::calendar
