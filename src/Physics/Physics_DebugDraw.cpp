// Debug drawing: the library's drawing of a whole world through the game's
// 2D drawing, and the simpler drawing of one body's fixtures and joints.
#include <cmath>

#include "Graphics/Graphics_Draw.h"
#include "Physics/Physics_Internal.h"
#include "Physics/Physics_Joint.h"
#include "Platform/Numbers.h"

// --- The library's renderer ----------------------------------------------------------

uint32_t CPhysicsDebugRender::Colour(const b2Color& c) {
  // 0.5 gives 128. A full 1.0 gives 256, whose low 8 bits are 0.
  auto byte = [](float v) { return static_cast<uint32_t>(Num::TruncToInt32(v * 256.0f)) & 0xFFu; };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
  GR_Draw_Set_Color(Colour(colour));
  for (int32 i = 0; i < count; ++i) {
    // The last vertex wraps to v[0], which closes the outline.
    const b2Vec2& next = v[i + 1 < count ? i + 1 : 0];
    GR_Draw_Line(S(v[i].x), S(v[i].y), S(next.x), S(next.y));
  }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
  GR_Draw_Set_Color(Colour(colour));
  // A fan from v[0]: 3 vertices give one triangle, fewer give none. The last argument is false for
  // filled, as in DrawSolidCircle.
  for (int32 i = 2; i < count; ++i)
    GR_Draw_Triangle(S(v[0].x), S(v[0].y), S(v[i - 1].x), S(v[i - 1].y), S(v[i].x), S(v[i].y), false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& c, float r, const b2Color& colour) {
  GR_Draw_Set_Color(Colour(colour));
  // The ellipse's box is the centre plus and minus the radius; true draws only the outline.
  GR_Draw_Ellipse(S(c.x - r), S(c.y - r), S(c.x + r), S(c.y + r), true);
}

// The axis argument is ignored, so solid circles show no radius line.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& c, float r, const b2Vec2&, const b2Color& colour) {
  GR_Draw_Set_Color(Colour(colour));
  GR_Draw_Ellipse(S(c.x - r), S(c.y - r), S(c.x + r), S(c.y + r), false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
  GR_Draw_Set_Color(Colour(colour));
  GR_Draw_Line(S(p1.x), S(p1.y), S(p2.x), S(p2.y));
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
  // The axes are 0.4 metres long. In Colour's red-low layout, 0x0000FF (red) marks the x axis and
  // 0xFF0000 (blue) marks the y axis.
  constexpr float kAxis = 0.4f;
  const b2Vec2 px = xf.p + kAxis * xf.q.GetXAxis();
  const b2Vec2 py = xf.p + kAxis * xf.q.GetYAxis();
  GR_Draw_Set_Color(0x0000FF);
  GR_Draw_Line(S(xf.p.x), S(xf.p.y), S(px.x), S(px.y));
  GR_Draw_Set_Color(0xFF0000);
  GR_Draw_Line(S(xf.p.x), S(xf.p.y), S(py.x), S(py.y));
}

// The size argument is ignored; each point is drawn as one pixel.
void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float, const b2Color& colour) {
  GR_Draw_Set_Color(Colour(colour));
  GR_Draw_Point(S(p.x), S(p.y));
}

// --- A whole world ------------------------------------------------------------------------

void CPhysicsWorld::DrawDebug(int32_t flags) {
  // Game flags 1, 2, 4 and 8 map to the library's bits; bit 64 is handled separately below.
  uint32 bits = 0;
  if (flags & 1) bits |= b2Draw::e_shapeBit;
  if (flags & 2) bits |= b2Draw::e_jointBit;
  if (flags & 4) bits |= b2Draw::e_centerOfMassBit;
  if (flags & 8) bits |= b2Draw::e_aabbBit;
  m_DebugRender->SetFlags(bits);
  world->DebugDraw();
  // The library no longer draws its pairs: a line between the centres of
  // the two fixtures' boxes for every contact.
  if (flags & 64) {
    const b2Color colour(0.3f, 0.9f, 0.9f);
    for (b2Contact* c = world->GetContactList(); c != nullptr; c = c->GetNext()) {
      // The child index picks the box of the right child for shapes with several children.
      const b2Vec2 a = c->GetFixtureA()->GetAABB(c->GetChildIndexA()).GetCenter();
      const b2Vec2 b = c->GetFixtureB()->GetAABB(c->GetChildIndexB()).GetCenter();
      m_DebugRender->DrawSegment(a, b, colour);
    }
  }
  // The flags are cleared afterwards, so a library draw outside this call draws nothing.
  m_DebugRender->SetFlags(0);
}

// --- One body ---------------------------------------------------------------------------------

void CPhysicsObject::DrawDebug(float f) {
  // Unlike the renderer, which divides, coordinates here are multiplied by f.
  if (body == nullptr) return;
  const b2Vec2 at = body->GetPosition();
  const float a = body->GetAngle();
  const float cosA = std::cos(a), sinA = std::sin(a);
  for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
    const b2Shape* shape = fixture->GetShape();
    // Only circle and polygon fixtures are drawn. A circle is centred on the body's position.
    if (shape->GetType() == b2Shape::e_circle) {
      const float r = shape->m_radius;
      GR_Draw_Ellipse(f * (at.x - r), f * (at.y - r), f * (at.x + r), f * (at.y + r), true);
    } else if (shape->GetType() == b2Shape::e_polygon) {
      const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape);
      const int32 n = polygon->m_count;
      // Each local vertex is rotated by the body's angle, offset by its position, then scaled by
      // f.
      auto point = [&](int32 i, float* x, float* y) {
        const b2Vec2& v = polygon->m_vertices[i];
        *x = f * (at.x + v.x * cosA - v.y * sinA);
        *y = f * (at.y + v.x * sinA + v.y * cosA);
      };
      for (int32 i = 0; i < n; ++i) {
        float x1, y1, x2, y2;
        point(i, &x1, &y1);
        point(i + 1 < n ? i + 1 : 0, &x2, &y2);
        GR_Draw_Line(x1, y1, x2, y2);
      }
    }
  }
  for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
    b2Joint* joint = edge->joint;
    // The limits of a pulley belong to it and are not drawn apart.
    if (Physics_FindJointByB2Joint(joint) == nullptr) continue;
    const b2Vec2 anchorA = f * joint->GetAnchorA();
    const b2Vec2 anchorB = f * joint->GetAnchorB();
    switch (joint->GetType()) {
      case e_revoluteJoint:
        // An X spanning 2 pixels either side of anchor A.
        GR_Draw_Line(anchorA.x - 2, anchorA.y - 2, anchorA.x + 2, anchorA.y + 2);
        GR_Draw_Line(anchorA.x - 2, anchorA.y + 2, anchorA.x + 2, anchorA.y - 2);
        break;
      case e_prismaticJoint:
        // A line from anchor A to the body's position.
        GR_Draw_Line(anchorA.x, anchorA.y, f * at.x, f * at.y);
        break;
      case e_distanceJoint:
        GR_Draw_Line(anchorA.x, anchorA.y, anchorB.x, anchorB.y);
        break;
      case e_pulleyJoint: {
        const b2PulleyJoint* pulley = static_cast<const b2PulleyJoint*>(joint);
        const b2Vec2 groundA = f * pulley->GetGroundAnchorA();
        const b2Vec2 groundB = f * pulley->GetGroundAnchorB();
        // The rope from this body's own anchor to its ground anchor, then the bar between the two
        // ground anchors.
        if (joint->GetBodyA() == body)
          GR_Draw_Line(anchorA.x, anchorA.y, groundA.x, groundA.y);
        else
          GR_Draw_Line(anchorB.x, anchorB.y, groundB.x, groundB.y);
        GR_Draw_Line(groundA.x, groundA.y, groundB.x, groundB.y);
        break;
      }
      default:
        break;
    }
  }
}
