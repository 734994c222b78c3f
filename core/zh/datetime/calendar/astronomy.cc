// The positions of the sun and the moon, and the instants the calendar is
// built on: solar terms and new moons.
#include "core/zh/datetime/calendar/internal/astronomy.h"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

namespace tavin::zh::datetime::calendar {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kJ2000 = 2451545.0;
constexpr double kJulianDayOfUnixEpoch = 2440587.5;  // 1970-01-01 00:00 UT
constexpr double kSynodicMonth = 29.530588861;

double normalize_degrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// Returns `degrees` folded into [-180, 180).
double signed_degrees(double degrees) {
  degrees = normalize_degrees(degrees);
  return degrees >= 180.0 ? degrees - 360.0 : degrees;
}

// Returns the longitude, on the true ecliptic of date, of the direction
// `gcrs` (a vector in the celestial reference system) at TT Julian day
// `day1 + day2`.
double longitude_of_date(const double gcrs[3], double day1, double day2) {
  double nutation_longitude, nutation_obliquity, mean_obliquity;
  double bias[3][3], precession[3][3], bias_precession[3][3], nutation[3][3], to_date[3][3];
  eraPn00b(day1, day2, &nutation_longitude, &nutation_obliquity, &mean_obliquity, bias, precession,
           bias_precession, nutation, to_date);
  double of_date[3];
  eraRxp(to_date, const_cast<double*>(gcrs), of_date);
  const double obliquity = mean_obliquity + nutation_obliquity;
  const double y = of_date[1] * std::cos(obliquity) + of_date[2] * std::sin(obliquity);
  return normalize_degrees(std::atan2(y, of_date[0]) * 180.0 / kPi);
}

// Returns the TT Julian day of `ut`, a UT Julian day.
double to_terrestrial_time(double ut) {
  return ut + delta_t_seconds(2000.0 + (ut - kJ2000) / 365.2425) / 86400.0;
}

}  // namespace

double apparent_solar_longitude(double jde) {
  // Split the date as ERFA recommends, for full precision.
  const double day1 = kJ2000, day2 = jde - kJ2000;
  double heliocentric[2][3], barycentric[2][3];
  eraEpv00(day1, day2, heliocentric, barycentric);
  // The sun seen from the earth: the earth's heliocentric position reversed,
  // then displaced by the aberration of the earth's barycentric velocity.
  double sun[3], distance, direction[3], velocity[3], apparent[3];
  eraSxp(-1.0, heliocentric[0], sun);
  eraPn(sun, &distance, direction);
  eraSxp(ERFA_AULT / ERFA_DAYSEC, barycentric[1], velocity);
  eraAb(direction, velocity, distance, std::sqrt(1.0 - eraPdp(velocity, velocity)), apparent);
  return longitude_of_date(apparent, day1, day2);
}

double apparent_lunar_longitude(double jde) {
  const double day1 = kJ2000, day2 = jde - kJ2000;
  double moon[2][3];
  eraMoon98(day1, day2, moon);
  // The moon moves with the earth, so its aberration is under an arcsecond.
  return longitude_of_date(moon[0], day1, day2);
}

double delta_t_seconds(double year) {
  // Espenak and Meeus's polynomials (Five Millennium Canon of Solar Eclipses,
  // 2006) over the years the calendar covers; past 2150 their long-term
  // parabola, where ΔT is a forecast uncertain by minutes.
  if (year < 1700) {
    const double t = year - 1600;
    return 120 - 0.9808 * t - 0.01532 * t * t + t * t * t / 7129;
  }
  if (year < 1800) {
    const double t = year - 1700;
    return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * t * t * t - t * t * t * t / 1174000;
  }
  if (year < 1860) {
    const double t = year - 1800;
    return 13.72 - 0.332447 * t + 0.0068612 * std::pow(t, 2) + 0.0041116 * std::pow(t, 3) -
           0.00037436 * std::pow(t, 4) + 0.0000121272 * std::pow(t, 5) - 0.0000001699 * std::pow(t, 6) +
           0.000000000875 * std::pow(t, 7);
  }
  if (year < 1900) {
    const double t = year - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * std::pow(t, 3) - 0.0004473624 * std::pow(t, 4) +
           std::pow(t, 5) / 233174;
  }
  if (year < 1920) {
    const double t = year - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) - 0.000197 * std::pow(t, 4);
  }
  if (year < 1941) {
    const double t = year - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
  }
  if (year < 1961) {
    const double t = year - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + std::pow(t, 3) / 2547;
  }
  if (year < 1986) {
    const double t = year - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - std::pow(t, 3) / 718;
  }
  if (year < 2005) {
    const double t = year - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) + 0.000651814 * std::pow(t, 4) +
           0.00002373599 * std::pow(t, 5);
  }
  if (year < 2050) {
    const double t = year - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  const double u = (year - 1820) / 100;
  if (year < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - year);
  return -20 + 32 * u * u;
}

double solar_longitude_instant(double longitude, double guess) {
  double jde = to_terrestrial_time(guess);
  for (int i = 0; i < 50; ++i) {
    // The sun moves about 360° in 365.2422 days; Newton's step with that rate.
    const double step = signed_degrees(longitude - apparent_solar_longitude(jde)) * 365.2422 / 360.0;
    jde += step;
    if (std::abs(step) < 1e-7) break;
  }
  return guess + (jde - to_terrestrial_time(guess));
}

double new_moon_instant(double guess) {
  // The secant method on the moon's elongation from the sun, which grows
  // some 12° a day (between 10° and 15°, as the moon's speed varies).
  auto elongation = [](double jde) {
    return signed_degrees(apparent_lunar_longitude(jde) - apparent_solar_longitude(jde));
  };
  double t0 = to_terrestrial_time(guess), e0 = elongation(t0);
  double t1 = t0 - e0 / 12.19, e1 = elongation(t1);
  for (int i = 0; i < 50 && std::abs(t1 - t0) > 1e-7 && e1 != e0; ++i) {
    const double t2 = t1 - e1 * (t1 - t0) / (e1 - e0);
    t0 = t1, e0 = e1;
    t1 = t2, e1 = elongation(t1);
  }
  return guess + (t1 - to_terrestrial_time(guess));
}

double mean_new_moon_near(double ut) {
  // A new moon of 2000-01-06 (Meeus, ch. 49), stepped by whole mean months.
  constexpr double kNewMoon2000 = 2451550.09766;
  return kNewMoon2000 + std::round((ut - kNewMoon2000) / kSynodicMonth) * kSynodicMonth;
}

std::chrono::sys_days china_day(double ut) {
  // Until 1929 Chinese calendars were reckoned in Beijing's local mean time,
  // 116°25' east: UTC+7:45:40.
  constexpr double kStandardTimeFrom = 2425612.5;  // 1929-01-01 00:00 UT
  const double offset = ut < kStandardTimeFrom ? (7 + 45 / 60.0 + 40 / 3600.0) / 24 : 8.0 / 24;
  return std::chrono::sys_days(std::chrono::days(static_cast<int>(std::floor(ut - kJulianDayOfUnixEpoch + offset))));
}

double julian_day(std::chrono::sys_days day) { return kJulianDayOfUnixEpoch + day.time_since_epoch().count(); }

}  // namespace tavin::zh::datetime::calendar
