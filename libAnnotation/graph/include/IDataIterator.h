#pragma once

// Reads the points of one data set, or of one curve piece of it, in order.
// Held by shared pointer; the data set's points stay readable through it
// even after the data set is gone.

class IDataIterator {
public:
    // x, y and the value carried with them.
    struct Point {
        double x = 0;
        double y = 0;
        double third = 0;
    };

    virtual bool hasNext() const = 0;
    // The next point, and a step on. The argument is not read. Past the end:
    // a zero point, and no step.
    virtual Point value(const double& unused) = 0;
    // Of the point the next value() returns; ask before value().
    virtual int tableRow() = 0;
    virtual bool isNew() = 0;
    virtual void clearIsNew() = 0;
    virtual ~IDataIterator() = default;
};
