// Conversions per second from grid reference text to a WGS 84 position, against PROJ's
// proj_trans on the same points (EPSG:27700 -> EPSG:4326), in one run.
#include "spatial/lat_long.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>
#include <proj.h>

using namespace fenwright;

int main(int argc, char** argv) {
  // Point count from the first argument, a million by default; atoi gives 0 for text that is not a
  // number.
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  // 100 m references spread over the squares of mainland Great Britain.
  const char* squares[] = {"SU", "SP", "TQ", "TL", "SK", "SE", "NZ", "NT", "NS", "NN", "NH", "SJ", "SO", "ST", "SX", "SD"};
  // Fixed seed, so every run converts the same references and runs can be compared.
  QRandomGenerator random(42);
  QStringList references;
  references.reserve(count);
  // Each reference is a square plus easting and northing digits padded to three. For example SU
  // with 7 and 123 gives SU007123.
  for (int i = 0; i < count; ++i)
    references << QString::fromLatin1(squares[random.bounded(16)]) +
                      QStringLiteral("%1%2").arg(random.bounded(1000), 3, 10, QLatin1Char('0')).arg(random.bounded(1000), 3, 10, QLatin1Char('0'));

  // The same points as numbers, for PROJ.
  std::vector<PJ_COORD> coords(count);
  for (int i = 0; i < count; ++i) {
    // Converted once, before any timing, so PROJ's loop times only proj_trans and not the parsing
    // of text.
    const auto en = GridRefToEastNorth(references[i]);
    coords[i] = proj_coord(en->easting, en->northing, 0, 0);
  }

  LatLongConverter converter;
  GridRefChecker checker;
  QElapsedTimer timer;
  timer.start();
  double sink = 0;
  for (const QString& reference : references) {
    // The timed path starts from text: checking the reference, then converting it to WGS 84.
    const auto position = GridRefToWgs84(converter, checker.CheckGridRef(reference));
    sink += position->latitude;
  }
  const double oursSeconds = timer.nsecsElapsed() / 1e9;

  PJ_CONTEXT* context = proj_context_create();
  // Built outside the timed loop; when no transform can be built the run ends with status 1.
  PJ* transform = proj_create_crs_to_crs(context, "EPSG:27700", "EPSG:4326", nullptr);
  if (!transform) {
    std::fprintf(stderr, "PROJ could not build EPSG:27700 -> EPSG:4326\n");
    return 1;
  }
  timer.restart();
  for (const PJ_COORD& c : coords) sink += proj_trans(transform, PJ_FWD, c).xy.x;
  const double projSeconds = timer.nsecsElapsed() / 1e9;
  proj_destroy(transform);
  proj_context_destroy(context);

  std::printf("grid reference text -> WGS 84, %d points\n", count);
  std::printf("  fenwright: %.0f conversions/s (%.3f s)\n", count / oursSeconds, oursSeconds);
  std::printf("  PROJ proj_trans: %.0f conversions/s (%.3f s)\n", count / projSeconds, projSeconds);
  // Each rate is count over seconds, so their quotient is projSeconds over oursSeconds: 0.5 s
  // against 1.0 s prints 2.00.
  std::printf("  ratio (fenwright rate / PROJ rate): %.2f\n", projSeconds / oursSeconds);
  // The sum feeds the exit status, so the timed results are consumed and the loops cannot be
  // dropped as dead work.
  return sink == 0 ? 2 : 0;
}
