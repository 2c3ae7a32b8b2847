// What the field asks of the train's head in a Trail mission: the head is a
// token on the board that also answers these, and the field finds them on
// the token it keeps as its head.
#pragma once

namespace vek {

class TrailHead {
public:
    // A nesting count: while held, the head's road cursor stays where it is.
    virtual void hold(bool on) = 0;
    // Road cells driven since the head was placed.
    virtual int driven() const = 0;
    // Road cells that lay ahead of the head when it was placed.
    virtual int road_length() const = 0;
    // No road leads on from the head's cell in its direction.
    virtual bool at_road_end() const = 0;
    // The direction the head drives in, 0 to 3.
    virtual int direction() const = 0;

protected:
    ~TrailHead() = default;
};

} // namespace vek
