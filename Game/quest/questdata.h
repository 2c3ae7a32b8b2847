// The records that travel with the quest's events. A happening's record
// says what happened and the scripts only read it; a query's record starts
// with default answers that the zones, triggers and scripts fill in while
// the event passes. Records live only while their event is dispatched.
#pragma once

#include "Math/vector2.h"

#include "base/strcache.h"

#include <map>
#include <string>
#include <vector>

namespace vek {

class QuestTag;
class QuestZone;

class QuestData {
public:
    virtual ~QuestData() = default;
};

// 11
class QDCompleteMission : public QuestData {
public:
    QDCompleteMission(int mission, int result) : mission(mission), result(result) {}
    int mission;
    // A GameState: 4 lost, 5 won.
    int result;
};

// 22: each closed link on the way turns connected off.
class QDRoomsConnected : public QuestData {
public:
    QDRoomsConnected(int a, int b) : room_a(a), room_b(b) {}
    int room_a;
    int room_b;
    bool connected = true;
};

// 6: a script that puts a thing on the pointer during the click sets keep,
// so that the common handler leaves it held.
class QDMouseClick : public QuestData {
public:
    bool keep_selection = false;
};

// 10
class QDAlarmTimer : public QuestData {
public:
    explicit QDAlarmTimer(const StrCache& id) : id(id) {}
    StrCache id;
};

// 15: zoom -1 is the main view.
class QDLocationUsable : public QuestData {
public:
    QDLocationUsable(int location, int zoom, bool hinted_only)
        : location(location), zoom(zoom), hinted_only(hinted_only)
    {
    }
    int location;
    int zoom;
    bool hinted_only;
    bool usable = false;
};

// 7: the thing may be empty.
class QDClickThing : public QuestData {
public:
    explicit QDClickThing(const StrCache& thing) : thing(thing) {}
    StrCache thing;
};

// 12: the count now in the knapsack.
class QDThingGive : public QuestData {
public:
    QDThingGive(const StrCache& thing, int count) : thing(thing), count(count) {}
    StrCache thing;
    int count;
};

// 9: bindings compare the tag by address, scripts also by name.
class QDTagChange : public QuestData {
public:
    explicit QDTagChange(QuestTag* tag) : tag(tag) {}
    QuestTag* tag;
};

// 13
class QDEvent : public QuestData {
public:
    explicit QDEvent(const StrCache& id) : id(id) {}
    StrCache id;
};

// 17
class QDGetCompletion : public QuestData {
public:
    int total = 0;
    int done = 0;
    // The counted triggers not yet done, by name, for a reader that asks.
    std::vector<std::string>* undone = nullptr;
};

// 19: zones under the point write themselves and "action"; scripts may
// change the cursor and the value for their own zones.
class QDGetPointedZone : public QuestData {
public:
    QDGetPointedZone(const StrCache& cursor, const Vector2<float>& point) : cursor(cursor), x(point.x), y(point.y)
    {
    }
    QuestZone* zone = nullptr;
    StrCache cursor;
    int value = 0;
    float x;
    float y;
};

// 20
class QDGetGlintZones : public QuestData {
public:
    std::vector<QuestZone*> zones;
};

// 21
class QDGetAllZones : public QuestData {
public:
    std::vector<QuestZone*> zones;
};

// 16: location -> hint text; a script's global part answers under -1.
class QDGetHints : public QuestData {
public:
    explicit QDGetHints(bool global) : global(global) {}
    bool global;
    std::multimap<int, std::string> hints;
};

} // namespace vek
