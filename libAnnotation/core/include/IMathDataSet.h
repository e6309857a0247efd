#pragma once

// The data set of a table that feeds a graph. Only its point is known here;
// the graph library supplies the rest.

class IMathDataSet {
public:
    // Begins with x and y; what follows them is the graph library's.
    struct DataPoint {
        double x = 0;
        double y = 0;
    };

    virtual ~IMathDataSet() = default;
};
