// Contacts: the filter that decides which fixtures may touch, the listener
// that gathers the touching pairs of a step as contact records, and the
// getters that read the record being reported to a collision event.
#include "Physics/Physics_Internal.h"
#include "Platform/Console.h"

// --- Filter ---------------------------------------------------------------------

bool CPhysicsContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  // A shared non-zero group decides alone. With group 0, or with differing groups, both directions
  // of category and mask must match: category 1 with mask 2 against category 2 with mask 1
  // collides.
  const int16 groupA = a->GetFilterData().groupIndex;
  if (groupA == b->GetFilterData().groupIndex && groupA != 0) return groupA > 0;
  return (Physics_FixtureCategory(a) & Physics_FixtureMask(b)) != 0 &&
         (Physics_FixtureCategory(b) & Physics_FixtureMask(a)) != 0;
}

// --- Listener -------------------------------------------------------------------

void CRunnerContactListener::BeginContact(b2Contact* contact) {
  // Only pairs with a sensor are taken here; solid pairs arrive through PostSolve.
  if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_Owner->AddContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_Owner->AddContact(contact); }

// --- Store ------------------------------------------------------------------------

void PhysicsContactStore::Begin() {
  // Nothing is freed: the arrays are reused, and the hash slots are emptied lazily by moving to a
  // new stamp.
  count = 0;
  m_ReportCount = 0;
  current = nullptr;
  if (++m_Stamp == 0) {
    // After four billion steps the stamps come round: empty every slot.
    for (Slot& slot : m_Slots) slot.stamp = 0;
    m_Stamp = 1;
  }
}

PhysicsContactStore::Slot* PhysicsContactStore::Find(const b2Fixture* low, const b2Fixture* high) {
  // The two address-ordered pointers are mixed by multiplication, and the top bits, taken through
  // m_Shift, choose the first slot to probe.
  const uint64_t key = reinterpret_cast<uintptr_t>(low) * 0x9E3779B97F4A7C15ull ^
                       reinterpret_cast<uintptr_t>(high) * 0xC2B2AE3D27D4EB4Full;
  const size_t mask = m_Slots.size() - 1;
  // Linear probing that wraps through the mask. It always ends because Add keeps the table at most
  // half full.
  for (size_t i = static_cast<size_t>(key >> m_Shift);; i = (i + 1) & mask) {
    Slot& slot = m_Slots[i];
    if (slot.stamp != m_Stamp || (slot.low == low && slot.high == high)) return &slot;
  }
}

void PhysicsContactStore::Grow() {
  // Starts at 256 and doubles, so the size is always a power of two and `size - 1` works as a
  // mask.
  const size_t size = m_Slots.empty() ? 256 : m_Slots.size() * 2;
  // Every fresh slot has stamp 0, and m_Stamp is never 0, so all of them read as empty.
  m_Slots.assign(size, Slot{nullptr, nullptr, 0, 0});
  // For 256 slots, ctz is 8 and the shift is 56, so key >> 56 falls in 0..255.
  m_Shift = 64 - static_cast<uint32_t>(__builtin_ctzll(size));
  // The records of this step are re-hashed under their address-ordered pairs, keeping their record
  // indices.
  for (int32_t i = 0; i < count; ++i) {
    const PhysicsContactRecord& r = m_Records[static_cast<size_t>(i)];
    const bool ordered = reinterpret_cast<uintptr_t>(r.fixtureA) < reinterpret_cast<uintptr_t>(r.fixtureB);
    const b2Fixture* low = ordered ? r.fixtureA : r.fixtureB;
    const b2Fixture* high = ordered ? r.fixtureB : r.fixtureA;
    *Find(low, high) = Slot{low, high, i, m_Stamp};
  }
}

int32_t PhysicsContactStore::NewReport(b2Contact* contact) {
  // The report array grows as 0, 64, 192, 448 and so on; existing indices stay valid.
  if (static_cast<size_t>(m_ReportCount) == m_Reports.size()) m_Reports.resize(m_Reports.size() * 2 + 64);
  PhysicsContactReport& report = m_Reports[static_cast<size_t>(m_ReportCount)];
  report.manifold = *contact->GetManifold();
  // The world manifold of a manifold without points (a sensor's) holds
  // zeros.
  b2WorldManifold& world = report.world;
  world.normal.SetZero();
  for (int32_t i = 0; i < b2_maxManifoldPoints; ++i) {
    world.points[i].SetZero();
    world.separations[i] = 0.0f;
  }
  contact->GetWorldManifold(&world);
  // A new report is the last one of its pair's chain; the caller links it in.
  report.next = -1;
  return m_ReportCount++;
}

void PhysicsContactStore::Add(b2Contact* contact) {
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  // The table grows before the pair count exceeds half the slots: the very first Add grows it to
  // 256, and the next growth comes when the 129th record is added.
  if ((static_cast<size_t>(count) + 1) * 2 > m_Slots.size()) Grow();
  // Ordering the pair by address makes (a, b) and (b, a) land on the same slot.
  const bool ordered = reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
  const b2Fixture* low = ordered ? a : b;
  const b2Fixture* high = ordered ? b : a;
  Slot* slot = Find(low, high);
  if (slot->stamp == m_Stamp) {
    PhysicsContactRecord& r = m_Records[static_cast<size_t>(slot->record)];
    // A pair already holding 8 reports drops any further ones, with a warning.
    if (r.manifoldCount >= kMaxContactManifolds) {
      g_DebugConsole->Output("WARNING: Too many manifolds in collision\n");
      return;
    }
    const int32_t report = NewReport(contact);
    m_Reports[static_cast<size_t>(r.last)].next = report;
    r.last = report;
    ++r.manifoldCount;
    return;
  }
  if (static_cast<size_t>(count) == m_Records.size()) m_Records.resize(m_Records.size() * 2 + 64);
  const int32_t report = NewReport(contact);
  // The record keeps the library's fixture order, not the address order used for hashing.
  m_Records[static_cast<size_t>(count)] = PhysicsContactRecord{a, b, 1, report, report};
  *slot = Slot{low, high, count, m_Stamp};
  ++count;
}

// Records come back in reverse order of gathering. The pointer stays valid until a later Add
// resizes m_Records.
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
  // Clearing both fixtures makes CurrentFor reject the record, so collision-point queries for it
  // return nothing once its body goes.
  if (current != nullptr && involves(*current)) {
    current->fixtureA = nullptr;
    current->fixtureB = nullptr;
  }
  // Records wait only while collision events run (no report comes in
  // before the next step begins), so the hash needs no update.
  int32_t kept = 0;
  // Compacts in place and keeps the order of the remaining records.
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

// Answers only when the instance owns the body of one of the record's fixtures.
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
  // Adds up the point counts of every report in the chain, so a point present in several sub-step
  // reports counts once per report.
  for (int32_t k = r->first; k >= 0; k = m_Contacts->Report(k).next) points += m_Contacts->Report(k).manifold.pointCount;
  return points;
}

namespace {

// The report holding point `index` (counted over the record's reports in
// order) and the point's place in it; null past the last point.
const PhysicsContactReport* SelectPoint(const PhysicsContactStore& store, const PhysicsContactRecord* r, int32_t index,
                                        int32_t* point) {
  if (r == nullptr || index < 0) return nullptr;
  int32_t first = 0;
  for (int32_t k = r->first; k >= 0; k = store.Report(k).next) {
    const PhysicsContactReport& report = store.Report(k);
    const int32_t n = report.manifold.pointCount;
    // With reports of 2 and 1 points, index 2 lands in the second report as its point 0, and index
    // 3 returns null.
    if (index < first + n) {
      *point = index - first;
      return &report;
    }
    first += n;
  }
  return nullptr;
}

}  // namespace

bool CPhysicsWorld::GetCollisionPoint(CInstance* instance, int32_t index, double* x, double* y) {
  int32_t p = 0;
  const PhysicsContactReport* report = SelectPoint(*m_Contacts, CurrentFor(instance), index, &p);
  if (report == nullptr) return false;
  *x = report->world.points[p].x / pixelToMetre;
  *y = report->world.points[p].y / pixelToMetre;
  return true;
}

bool CPhysicsWorld::GetCollisionNormal(CInstance* instance, int32_t index, double* x, double* y) {
  int32_t p = 0;
  const PhysicsContactReport* report = SelectPoint(*m_Contacts, CurrentFor(instance), index, &p);
  if (report == nullptr) return false;
  *x = report->world.normal.x;
  *y = report->world.normal.y;
  return true;
}
