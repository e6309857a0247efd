#pragma once

// What the 3-D engine asks of a label's page side: the label's picture and
// its close button, as pixel bits. The engine owns the renderer once the
// label is added and deletes it through this face.

class ISVRenderer {
public:
    virtual ~ISVRenderer() = default;
    // Null when there is no picture; a and b are the two values the
    // platform's bitmap creation reports, passed on unchanged.
    virtual unsigned char* GetRenderingResult(
        float zoom, int& width, int& height, unsigned int& a, unsigned int& b)
        = 0;
    virtual unsigned char* GetCloseButtonImage(int& width, int& height, unsigned int& a, unsigned int& b) = 0;
};
