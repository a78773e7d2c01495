#include "spatial/coastline.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace fenwright {

// The packed form, compressed as a whole with qCompress:
//   "FWCOAST1"
//   ring count
//   for each ring: level, count of distinct points n (>= 3), then the first point and
//   the n - 1 steps from each point to the next, x before y
// Every number is a LEB128 varint; coordinates and steps are zigzag-coded first. The
// closing point is not stored: unpacking repeats the first point at the end.
namespace {

constexpr char kMagic[] = "FWCOAST1";
constexpr int kMagicSize = 8;
// Far outside any grid in these islands; a guard against nonsense, not a limit of use.
constexpr std::int64_t kCoordinateLimit = 100'000'000;

void PutVarint(QByteArray& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.append(char((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.append(char(value));
}

void PutSigned(QByteArray& out, std::int64_t value) {
  PutVarint(out, (std::uint64_t(value) << 1) ^ std::uint64_t(value >> 63));
}

class Reader {
 public:
  explicit Reader(const QByteArray& data) : data_(data) {}
  bool Varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= data_.size()) return false;
      const auto byte = std::uint8_t(data_[at_++]);
      value |= std::uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
  // A zigzag-coded number whose size is at most limit.
  bool Signed(std::int64_t& value, std::int64_t limit) {
    std::uint64_t raw = 0;
    if (!Varint(raw) || (raw >> 1) > std::uint64_t(limit)) return false;
    value = std::int64_t(raw >> 1) ^ -std::int64_t(raw & 1);
    return true;
  }
  qsizetype left() const { return data_.size() - at_; }
  bool Skip(qsizetype count) {
    if (count > left()) return false;
    at_ += count;
    return true;
  }

 private:
  const QByteArray& data_;
  qsizetype at_ = 0;
};

// Distance from p to the segment a–b.
double SegmentDistance(QPoint p, QPoint a, QPoint b) {
  const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
  const double px = double(p.x()) - a.x(), py = double(p.y()) - a.y();
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - t * dx, py - t * dy);
}

// The point of points[from..to] (exclusive ends) farthest from the segment between the ends.
size_t FarthestFromChord(const std::vector<QPoint>& points, size_t from, size_t to) {
  double farthest = -1;
  size_t at = from;
  for (size_t i = from + 1; i < to; ++i) {
    const double d = SegmentDistance(points[i], points[from], points[to]);
    if (d > farthest) {
      farthest = d;
      at = i;
    }
  }
  return at;
}

// Douglas–Peucker on points[first..last]: marks the points kept between the two ends
// (which the caller keeps). Iterative, so that a long ring cannot exhaust the stack.
void MarkKept(const std::vector<QPoint>& points, size_t first, size_t last, double tolerance, std::vector<bool>& keep) {
  std::vector<std::pair<size_t, size_t>> pending{{first, last}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    if (to <= from + 1) continue;
    const size_t at = FarthestFromChord(points, from, to);
    if (SegmentDistance(points[at], points[from], points[to]) <= tolerance) continue;
    keep[at] = true;
    pending.push_back({from, at});
    pending.push_back({at, to});
  }
}

}  // namespace

Coastline::Coastline(std::vector<CoastRing> rings) : rings_(std::move(rings)) {
  int left = std::numeric_limits<int>::max(), bottom = left;
  int right = std::numeric_limits<int>::min(), top = right;
  for (const CoastRing& ring : rings_) {
    pointCount_ += qsizetype(ring.points.size());
    for (const QPoint& p : ring.points) {
      left = std::min(left, p.x());
      right = std::max(right, p.x());
      bottom = std::min(bottom, p.y());
      top = std::max(top, p.y());
    }
  }
  if (pointCount_ > 0) bounds_ = QRect(QPoint(left, bottom), QPoint(right, top));
}

QByteArray Coastline::Pack() const {
  // Only rings that are rings: closed, with three distinct points at least.
  std::vector<const CoastRing*> closed;
  for (const CoastRing& ring : rings_)
    if (ring.points.size() >= 4 && ring.points.front() == ring.points.back() && ring.level >= 1 && ring.level <= 4)
      closed.push_back(&ring);
  QByteArray out(kMagic, kMagicSize);
  PutVarint(out, closed.size());
  for (const CoastRing* ringAt : closed) {
    const CoastRing& ring = *ringAt;
    // The closing point is implied.
    const size_t distinct = ring.points.size() - 1;
    PutVarint(out, std::uint64_t(ring.level));
    PutVarint(out, distinct);
    QPoint previous(0, 0);
    for (size_t i = 0; i < distinct; ++i) {
      const QPoint p = ring.points[i];
      PutSigned(out, std::int64_t(p.x()) - previous.x());
      PutSigned(out, std::int64_t(p.y()) - previous.y());
      previous = p;
    }
  }
  return qCompress(out, 9);
}

Coastline Coastline::Unpack(const QByteArray& packed) {
  const QByteArray data = qUncompress(packed);
  if (data.size() < kMagicSize || data.left(kMagicSize) != QByteArray(kMagic, kMagicSize)) return {};
  Reader reader(data);
  reader.Skip(kMagicSize);
  std::uint64_t ringCount = 0;
  // Every ring takes at least 8 bytes (level, count, three points).
  if (!reader.Varint(ringCount) || ringCount > std::uint64_t(reader.left()) / 8) return {};
  std::vector<CoastRing> rings;
  rings.reserve(ringCount);
  for (std::uint64_t r = 0; r < ringCount; ++r) {
    std::uint64_t level = 0, distinct = 0;
    if (!reader.Varint(level) || level < 1 || level > 4) return {};
    // Every point takes at least 2 bytes.
    if (!reader.Varint(distinct) || distinct < 3 || distinct > std::uint64_t(reader.left()) / 2) return {};
    CoastRing ring;
    ring.level = int(level);
    ring.points.reserve(distinct + 1);
    std::int64_t x = 0, y = 0;
    for (std::uint64_t i = 0; i < distinct; ++i) {
      std::int64_t dx = 0, dy = 0;
      if (!reader.Signed(dx, 2 * kCoordinateLimit) || !reader.Signed(dy, 2 * kCoordinateLimit)) return {};
      x += dx;
      y += dy;
      if (std::abs(x) > kCoordinateLimit || std::abs(y) > kCoordinateLimit) return {};
      ring.points.emplace_back(int(x), int(y));
    }
    ring.points.push_back(ring.points.front());
    rings.push_back(std::move(ring));
  }
  if (reader.left() != 0) return {};
  return Coastline(std::move(rings));
}

const Coastline& BritainAndIrelandCoastline() {
  static const Coastline coastline = [] {
    QFile file(QStringLiteral(":/spatial/coastline.bin"));
    if (!file.open(QIODevice::ReadOnly)) return Coastline();
    return Coastline::Unpack(file.readAll());
  }();
  return coastline;
}

Coastline SimplifiedCoastline(const Coastline& coastline, double toleranceMetres) {
  const double tolerance = std::max(0.0, toleranceMetres);
  std::vector<CoastRing> rings;
  for (const CoastRing& ring : coastline.rings()) {
    const std::vector<QPoint>& points = ring.points;
    if (points.size() < 4) continue;
    int left = points[0].x(), right = left, bottom = points[0].y(), top = bottom;
    for (const QPoint& p : points) {
      left = std::min(left, p.x());
      right = std::max(right, p.x());
      bottom = std::min(bottom, p.y());
      top = std::max(top, p.y());
    }
    if (std::max(right - left, top - bottom) < tolerance) continue;

    // A closed ring is split at the point farthest from its first one, and each half
    // simplified between its ends; both ends of both halves stay.
    const size_t last = points.size() - 1;
    size_t split = 1;
    double farthest = -1;
    for (size_t i = 1; i < last; ++i) {
      const double d = std::hypot(double(points[i].x()) - points[0].x(), double(points[i].y()) - points[0].y());
      if (d > farthest) {
        farthest = d;
        split = i;
      }
    }
    std::vector<bool> keep(points.size(), false);
    keep[0] = keep[split] = keep[last] = true;
    MarkKept(points, 0, split, tolerance, keep);
    MarkKept(points, split, last, tolerance, keep);
    // A ring wider than the tolerance but thinner than it would fold into a line: it
    // keeps the point of each half farthest from its chord, so it stays a ring.
    if (std::count(keep.begin(), keep.end(), true) < 4) {
      if (split > 1) keep[FarthestFromChord(points, 0, split)] = true;
      if (last > split + 1) keep[FarthestFromChord(points, split, last)] = true;
    }
    CoastRing simplified;
    simplified.level = ring.level;
    for (size_t i = 0; i < points.size(); ++i)
      if (keep[i]) simplified.points.push_back(points[i]);
    if (simplified.points.size() < 4) continue;
    rings.push_back(std::move(simplified));
  }
  return Coastline(std::move(rings));
}

}  // namespace fenwright
