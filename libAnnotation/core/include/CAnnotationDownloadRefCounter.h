#pragma once

// How many placeholder objects hold one running download. Never below 0.

#include <cstdint>

class CAnnotationDownloadRefCounter {
public:
    virtual ~CAnnotationDownloadRefCounter() { }

    int32_t m_nCount = 0;
};
