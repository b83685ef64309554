/*
 * Paints the editor's small icons with QPainter at run time instead of loading images. The two
 * icon functions turn a number into a subject, and Subject composes it from shared shapes on a
 * transparent pixmap supplied by Draw; the eye and the layer marker use Draw directly with their
 * own sizes. Later shapes cover earlier ones, so the order of calls within a picture matters. Pen
 * and brush carry over from one shape to the next unless a helper sets them.
 */
#include "editor/ui/EdPictograms.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>

namespace zk::ed {

namespace {

// The coordinates in Subject and its helpers are written for a 24-pixel square; another size here
// would crop or pad the pictures, not scale them.
constexpr int kSize = 24;

const QColor kInk(40, 40, 40);
const QColor kGrass(46, 150, 46);
const QColor kWater(40, 110, 210);
const QColor kGround(150, 110, 60);
const QColor kCross(210, 30, 30);

// A new QPixmap has undefined contents, so it is cleared to transparent before painting. The
// callback runs before the return and may capture locals.
QPixmap Draw(int w, int h, const std::function<void(QPainter&)>& paint) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return pixmap;
}

// Corners start at 30 degrees and follow every 60, which puts a point at the top and bottom; the
// factor 0.8 flattens the shape. For r = 8 it is about 13.9 wide and 12.8 high.
QPolygonF Hex(QPointF centre, double r) {
  QPolygonF hex;
  for (int i = 0; i < 6; ++i) {
    const double a = M_PI / 3 * i + M_PI / 6;
    hex << QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a) * 0.8);
  }
  return hex;
}

void DashedHex(QPainter& p, QPointF centre, double r) {
  QPen pen(kInk, 1.4, Qt::DashLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(Hex(centre, r));
}

// The head is built from the unit vector u and its normal n, with the tip 2 beyond the end point
// and the base 4 behind it. From (12, 12) to (12, 1.5), the tip is at (12, -0.5) and the base
// corners are at y = 5.5, x = 8.5 and 15.5. The two points must differ, since the length is a
// divisor.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
  p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  const QPointF u = d / len, n(-u.y(), u.x());
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF() << to + u * 2 << to - u * 4 + n * 3.5 << to - u * 4 - n * 3.5);
}

// The outline is given relative to the tip and reaches 8.5 right and 12.5 down from it, so the
// caller needs to leave that much room.
void Pointer(QPainter& p, QPointF tip) {
  QPolygonF arrow;
  arrow << tip << tip + QPointF(0, 11) << tip + QPointF(3, 8) << tip + QPointF(5.5, 12.5) << tip + QPointF(7.5, 11.5)
        << tip + QPointF(5, 7) << tip + QPointF(8.5, 7);
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(arrow);
}

void Person(QPainter& p, QPointF at, const QColor& coat) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(235, 200, 160));
  p.drawEllipse(at + QPointF(-3, 0), 6, 6);
  p.setBrush(coat);
  QPainterPath body;
  body.moveTo(at + QPointF(-6, 16));
  body.lineTo(at + QPointF(-5, 8));
  body.quadTo(at + QPointF(0, 5), at + QPointF(5, 8));
  body.lineTo(at + QPointF(6, 16));
  body.closeSubpath();
  p.drawPath(body);
}

void Tree(QPainter& p, QPointF at) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(110, 70, 30));
  p.drawRect(QRectF(at.x() - 1.5, at.y() + 6, 3, 8));
  p.setBrush(kGrass.darker(115));
  p.setPen(QPen(kGrass.darker(160), 1));
  p.drawEllipse(at + QPointF(-6, -5), 12, 12);
}

// Sets only the pen. The upright blades are open paths that would be filled by an active brush, so
// it has to be drawn while the painter has none, as at the start of a picture.
void Grass(QPainter& p, QPointF at, bool trampled) {
  p.setPen(QPen(kGrass, 1.8, Qt::SolidLine, Qt::RoundCap));
  if (trampled) {
    for (int i = 0; i < 4; ++i) p.drawLine(at + QPointF(-8 + 3 * i, 6 - i % 2), at + QPointF(-1 + 3 * i, 4 - i % 2));
    return;
  }
  const double dx[5] = {-7, -3.5, 0, 3.5, 7};
  // The blades fan out from the middle: the outer tips lean 3 pixels beyond their roots, the
  // middle one stands straight, and every second blade is 3 pixels shorter.
  for (int i = 0; i < 5; ++i) {
    QPainterPath blade;
    blade.moveTo(at + QPointF(dx[i], 7));
    blade.quadTo(at + QPointF(dx[i] + (i - 2) * 0.5, 0), at + QPointF(dx[i] + (i - 2) * 1.5, -7 + (i % 2) * 3));
    p.drawPath(blade);
  }
}

void Wave(QPainter& p, QPointF at) {
  p.setPen(QPen(kWater, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // The same curve is drawn twice, the second time 6 pixels lower.
  for (int k = 0; k < 2; ++k) {
    QPainterPath wave;
    wave.moveTo(at + QPointF(-8, -2 + 6 * k));
    wave.cubicTo(at + QPointF(-4, -6 + 6 * k), at + QPointF(-1, 2 + 6 * k), at + QPointF(2, -2 + 6 * k));
    wave.cubicTo(at + QPointF(5, -6 + 6 * k), at + QPointF(7, 0 + 6 * k), at + QPointF(9, -2 + 6 * k));
    p.drawPath(wave);
  }
}

void OilDrop(QPainter& p, QPointF at) {
  QPainterPath drop;
  drop.moveTo(at + QPointF(0, -8));
  drop.cubicTo(at + QPointF(7, 0), at + QPointF(6, 8), at + QPointF(0, 8));
  drop.cubicTo(at + QPointF(-6, 8), at + QPointF(-7, 0), at + QPointF(0, -8));
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(30, 30, 30));
  p.drawPath(drop);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(140, 220, 255));
  p.drawEllipse(at + QPointF(-2.5, 1), 2.5, 3);
}

// Sits at a fixed place in the lower right corner of the 24-pixel picture, like Plus, and is drawn
// after the subject so that it stays on top.
void Cross(QPainter& p) {
  p.setPen(QPen(kCross, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14, 14), QPointF(22, 22));
  p.drawLine(QPointF(22, 14), QPointF(14, 22));
}

void Plus(QPainter& p) {
  p.setPen(QPen(QColor(20, 150, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(18, 13), QPointF(18, 22));
  p.drawLine(QPointF(13.5, 17.5), QPointF(22.5, 17.5));
}

void GroundHex(QPainter& p, QPointF centre, double r) {
  p.setPen(QPen(kGround.darker(150), 1.2));
  p.setBrush(kGround);
  p.drawPolygon(Hex(centre, r));
}

// The pictures by subject; the tools and the panel's buttons share them.
enum TSubject {
  // The values up to 16 are the codes ToolPictogram accepts and passes on unchanged, so
  // renumbering them changes which tool gets which picture. 8 and 9 are unused; 20 and 21 are
  // reached only through the panel's table.
  kSelect = 1, kLasso, kMove, kWand, kUnit, kEnv, kGrassTool, kRaise = 10, kLower, kDelUnit, kDelEnv, kDelGrass,
  kDelWater, kDelSource, kTerrain = 20, kTrampled
};

// Paints a new pixmap at each call. A number without a case gives a fully transparent picture, not
// a null one.
QPixmap Subject(int s) {
  return Draw(kSize, kSize, [s](QPainter& p) {
    const QPointF c(12, 12);
    switch (s) {
      case kSelect:
        DashedHex(p, c + QPointF(-2, -2), 8);
        Pointer(p, QPointF(11, 9));
        break;
      case kLasso: {
        p.setPen(QPen(QColor(150, 90, 40), 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 2, 16, 11));
        QPainterPath rope;
        rope.moveTo(8, 12);
        rope.cubicTo(6, 17, 12, 17, 10, 22);
        p.drawPath(rope);
        break;
      }
      case kMove:
        DashedHex(p, c, 6);
        Arrow(p, c, QPointF(12, 1.5), kInk);
        Arrow(p, c, QPointF(12, 22.5), kInk);
        Arrow(p, c, QPointF(1.5, 12), kInk);
        Arrow(p, c, QPointF(22.5, 12), kInk);
        break;
      case kWand: {
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 21), QPointF(14, 11));
        QPolygonF star;
        // Ten points, 36 degrees apart and alternating between radius 6.5 and 2.5, make a
        // five-pointed star. The first lies at -90 degrees, which is straight up: (16.5, 1).
        for (int i = 0; i < 10; ++i) {
          const double r = i % 2 ? 2.5 : 6.5, a = M_PI / 5 * i - M_PI / 2;
          star << QPointF(16.5 + r * std::cos(a), 7.5 + r * std::sin(a));
        }
        p.setPen(QPen(QColor(170, 120, 0), 1));
        p.setBrush(QColor(255, 210, 40));
        p.drawPolygon(star);
        break;
      }
      case kUnit:
        Person(p, QPointF(9, 3), QColor(70, 110, 60));
        Plus(p);
        break;
      case kEnv:
        Tree(p, QPointF(9, 6));
        Plus(p);
        break;
      case kGrassTool: Grass(p, c, false); break;
      case kTrampled:
        Grass(p, c + QPointF(0, 4), true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 60, 40));
        p.drawEllipse(QRectF(6, 3, 5, 8));
        p.drawEllipse(QRectF(13, 1, 5, 8));
        break;
      case kRaise:
        // The hexagon is centred at y = 17 to leave room for the arrow, which is drawn over its
        // upper part.
        GroundHex(p, c + QPointF(0, 5), 8);
        Arrow(p, QPointF(12, 13), QPointF(12, 2), QColor(20, 140, 20));
        break;
      case kLower:
        GroundHex(p, c + QPointF(0, 5), 8);
        Arrow(p, QPointF(12, 1), QPointF(12, 12), kCross);
        break;
      case kDelUnit:
        Person(p, QPointF(9, 3), QColor(70, 110, 60));
        Cross(p);
        break;
      case kDelEnv:
        Tree(p, QPointF(9, 6));
        Cross(p);
        break;
      case kDelGrass:
        Grass(p, c + QPointF(-3, -2), false);
        Cross(p);
        break;
      case kDelWater:
        Wave(p, c + QPointF(-2, -3));
        Cross(p);
        break;
      case kDelSource:
        OilDrop(p, c + QPointF(-3, -2));
        Cross(p);
        break;
      case kTerrain:
        GroundHex(p, c, 9);
        p.setPen(QPen(QColor(20, 150, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 12), QPointF(11, 16));
        p.drawLine(QPointF(11, 16), QPointF(18, 7));
        break;
      default: break;
    }
  });
}

}  // namespace

QIcon ToolPictogram(int code) {
  // Codes outside the tool range give a null icon; 20 and 21 are refused here even though Subject
  // can draw them.
  if (code < 1 || code > 16 || code == 8 || code == 9) return QIcon();
  return QIcon(Subject(code));
}

QIcon SelectionPanelPictogram(int n) {
  // Indexed directly by n, so element 0 is only a filler. For example, n = 6 selects kRaise. The
  // range check below comes before the lookup.
  static const int kSubjects[10] = {0,      kTerrain, kDelUnit,   kDelEnv,  kDelGrass,
                                    kDelWater, kRaise, kLower, kGrassTool, kTrampled};
  return n >= 1 && n <= 9 ? QIcon(Subject(kSubjects[n])) : QIcon();
}

QPixmap EyePicture(bool open) {
  return Draw(22, 14, [open](QPainter& p) {
    QPainterPath lid;
    lid.moveTo(2, 7);
    // A quadratic curve reaches only halfway to its control point: with ends at y = 7 and controls
    // at -2 and 16, the lids peak at 2.5 and 11.5, inside the 14-pixel height.
    lid.quadTo(11, -2, 20, 7);
    lid.quadTo(11, 16, 2, 7);
    p.setPen(QPen(kInk, 1.3));
    if (!open) {
      p.setBrush(Qt::NoBrush);
      QPainterPath shut;
      shut.moveTo(2, 7);
      shut.quadTo(11, 14, 20, 7);
      p.drawPath(shut);
      // The lashes start at y = 10.5, the lowest point of the closed lid, and the outer two lean
      // inwards: x = 6 ends at 7 and x = 16 at 15.
      for (int x : {6, 11, 16}) p.drawLine(QPointF(x, 10.5), QPointF(x - (x - 11) * 0.2, 13));
      return;
    }
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setBrush(QColor(60, 120, 200));
    p.drawEllipse(QPointF(11, 7), 3.6, 3.6);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(11, 7), 1.6, 1.6);
  });
}

QPixmap ActiveLayerMarker() {
  return Draw(16, 16, [](QPainter& p) {
    // Moving the origin to the centre before rotating lets the pencil be drawn upright around (0,
    // 0). The turn is clockwise on screen, so the point at (0, 8) lands at about (2.3, 13.7), in
    // the lower left.
    p.translate(8, 8);
    p.rotate(45);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(250, 200, 40));
    p.drawRect(QRectF(-2.5, -7, 5, 10));
    p.setBrush(QColor(240, 120, 120));
    // Overlaps the upper end of the body, so it has to be drawn after it.
    p.drawRect(QRectF(-2.5, -8.5, 5, 2));
    p.setBrush(QColor(230, 200, 160));
    p.drawPolygon(QPolygonF() << QPointF(-2.5, 3) << QPointF(2.5, 3) << QPointF(0, 8));
  });
}

}  // namespace zk::ed
