// Contacts: the filter that decides which fixtures may touch, the listener
// that gathers the touching pairs of a step as contact records, and the
// getters that read the record being reported to a collision event.
#include "Base/Console.h"
#include "Physics/Physics_Internal.h"

// --- Filter ---------------------------------------------------------------------

bool CPhysicsContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const int16 groupA = a->GetFilterData().groupIndex;
  if (groupA == b->GetFilterData().groupIndex && groupA != 0) return groupA > 0;
  return (Physics_FixtureCategory(a) & Physics_FixtureMask(b)) != 0 &&
         (Physics_FixtureCategory(b) & Physics_FixtureMask(a)) != 0;
}

// --- Listener -------------------------------------------------------------------

void CRunnerContactListener::BeginContact(b2Contact* contact) {
  if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_Owner->AddContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_Owner->AddContact(contact); }

// --- Store ------------------------------------------------------------------------

void PhysicsContactStore::Begin() {
  count = 0;
  current = nullptr;
  if (++m_Stamp == 0) {
    // After four billion steps the stamps come round: empty every slot.
    for (Slot& slot : m_Slots) slot.stamp = 0;
    m_Stamp = 1;
  }
}

PhysicsContactStore::Slot* PhysicsContactStore::Find(const b2Fixture* low, const b2Fixture* high) {
  const uint64_t key = reinterpret_cast<uintptr_t>(low) * 0x9E3779B97F4A7C15ull ^
                       reinterpret_cast<uintptr_t>(high) * 0xC2B2AE3D27D4EB4Full;
  const size_t mask = m_Slots.size() - 1;
  for (size_t i = static_cast<size_t>(key >> m_Shift);; i = (i + 1) & mask) {
    Slot& slot = m_Slots[i];
    if (slot.stamp != m_Stamp || (slot.low == low && slot.high == high)) return &slot;
  }
}

void PhysicsContactStore::Grow() {
  const size_t size = m_Slots.empty() ? 256 : m_Slots.size() * 2;
  m_Slots.assign(size, Slot{nullptr, nullptr, 0, 0});
  m_Shift = 64 - static_cast<uint32_t>(__builtin_ctzll(size));
  for (int32_t i = 0; i < count; ++i) {
    const PhysicsContactRecord& r = m_Records[static_cast<size_t>(i)];
    const bool ordered = reinterpret_cast<uintptr_t>(r.fixtureA) < reinterpret_cast<uintptr_t>(r.fixtureB);
    Slot* slot = Find(ordered ? r.fixtureA : r.fixtureB, ordered ? r.fixtureB : r.fixtureA);
    *slot = Slot{ordered ? r.fixtureA : r.fixtureB, ordered ? r.fixtureB : r.fixtureA, i, m_Stamp};
  }
}

void PhysicsContactStore::Add(b2Contact* contact) {
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  // A record of every manifold: the world manifold of one without points
  // (a sensor's) holds zeros.
  b2WorldManifold world;
  world.normal.SetZero();
  for (int32_t i = 0; i < b2_maxManifoldPoints; ++i) {
    world.points[i].SetZero();
    world.separations[i] = 0.0f;
  }
  contact->GetWorldManifold(&world);

  if ((static_cast<size_t>(count) + 1) * 2 > m_Slots.size()) Grow();
  const bool ordered = reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
  const b2Fixture* low = ordered ? a : b;
  const b2Fixture* high = ordered ? b : a;
  Slot* slot = Find(low, high);
  if (slot->stamp == m_Stamp) {
    PhysicsContactRecord& r = m_Records[static_cast<size_t>(slot->record)];
    if (r.manifoldCount >= kMaxContactManifolds) {
      g_DebugConsole->Output("WARNING: Too many manifolds in collision\n");
      return;
    }
    r.manifolds[r.manifoldCount] = *contact->GetManifold();
    r.worldManifolds[r.manifoldCount] = world;
    ++r.manifoldCount;
    return;
  }
  if (static_cast<size_t>(count) == m_Records.size()) m_Records.resize(m_Records.size() + m_Records.size() / 2 + 16);
  PhysicsContactRecord& r = m_Records[static_cast<size_t>(count)];
  r.manifoldCount = 1;
  r.fixtureA = a;
  r.fixtureB = b;
  r.manifolds[0] = *contact->GetManifold();
  r.worldManifolds[0] = world;
  *slot = Slot{low, high, count, m_Stamp};
  ++count;
}

PhysicsContactRecord* PhysicsContactStore::Pop() {
  if (count <= 0) return nullptr;
  --count;
  return &m_Records[static_cast<size_t>(count)];
}

void PhysicsContactStore::Forget(const b2Body* body) {
  auto involves = [body](const PhysicsContactRecord& r) {
    return (r.fixtureA != nullptr && r.fixtureA->GetBody() == body) ||
           (r.fixtureB != nullptr && r.fixtureB->GetBody() == body);
  };
  if (current != nullptr && involves(*current)) {
    current->fixtureA = nullptr;
    current->fixtureB = nullptr;
  }
  // Records wait only while collision events run (no report comes in
  // before the next step begins), so the hash needs no update.
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    PhysicsContactRecord& r = m_Records[static_cast<size_t>(i)];
    if (involves(r)) continue;
    if (kept != i) m_Records[static_cast<size_t>(kept)] = r;
    ++kept;
  }
  count = kept;
}

// --- The world's contact operations -------------------------------------------------

void CPhysicsWorld::AddContact(b2Contact* contact) { m_Contacts->Add(contact); }

PhysicsContactRecord* CPhysicsWorld::PopContact() { return m_Contacts->Pop(); }

const PhysicsContactRecord* CPhysicsWorld::CurrentFor(CInstance* instance) const {
  const PhysicsContactRecord* r = m_Contacts->current;
  if (r == nullptr || instance == nullptr) return nullptr;
  const bool inA = r->fixtureA != nullptr && Physics_BodyInstance(r->fixtureA->GetBody()) == instance;
  const bool inB = r->fixtureB != nullptr && Physics_BodyInstance(r->fixtureB->GetBody()) == instance;
  return inA || inB ? r : nullptr;
}

int32_t CPhysicsWorld::GetCollisionPointCount(CInstance* instance) {
  const PhysicsContactRecord* r = CurrentFor(instance);
  if (r == nullptr) return 0;
  int32_t points = 0;
  for (int32_t k = 0; k < r->manifoldCount; ++k) points += r->manifolds[k].pointCount;
  return points;
}

namespace {

// The manifold holding point `index` (counted over the record's manifolds
// in order) and the point's place in it; false past the last point.
bool SelectPoint(const PhysicsContactRecord* r, int32_t index, int32_t* manifold, int32_t* point) {
  if (r == nullptr || index < 0) return false;
  int32_t first = 0;
  for (int32_t k = 0; k < r->manifoldCount; ++k) {
    const int32_t n = r->manifolds[k].pointCount;
    if (index < first + n) {
      *manifold = k;
      *point = index - first;
      return true;
    }
    first += n;
  }
  return false;
}

}  // namespace

bool CPhysicsWorld::GetCollisionPoint(CInstance* instance, int32_t index, double* x, double* y) {
  int32_t k = 0, p = 0;
  const PhysicsContactRecord* r = CurrentFor(instance);
  if (!SelectPoint(r, index, &k, &p)) return false;
  *x = r->worldManifolds[k].points[p].x / pixelToMetre;
  *y = r->worldManifolds[k].points[p].y / pixelToMetre;
  return true;
}

bool CPhysicsWorld::GetCollisionNormal(CInstance* instance, int32_t index, double* x, double* y) {
  int32_t k = 0, p = 0;
  const PhysicsContactRecord* r = CurrentFor(instance);
  if (!SelectPoint(r, index, &k, &p)) return false;
  *x = r->worldManifolds[k].normal.x;
  *y = r->worldManifolds[k].normal.y;
  return true;
}
