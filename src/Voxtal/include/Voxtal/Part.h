#pragma once

// One MIME entity of a message: header fields, an optional payload and the
// parsed Content-Type. Held through boost::shared_ptr.

#include "Voxtal/Header.h"
#include "Voxtal/MediaType.h"

#include <boost/shared_ptr.hpp>
#include <vector>

namespace Voxtal {

class Content;

class Part {
public:
    Part();
    // Reads the header lines of a part between position and end of buffer
    // and leaves position at the first byte of the part's content: after
    // the empty line that ends the headers, at a line without ":" (it
    // belongs to the content), or at the start of a line that does not end
    // before end. An equal field read twice is kept once.
    Part(const ByteBuffer& buffer, int& position, int end);
    virtual ~Part();

    // The content holds a document with a root element.
    bool IsXml() const;

    boost::shared_ptr<Voxtal::Content> Content;
    Header::Collection Headers;
    // Set from the Content-Type header whenever the stack seals Content.
    MediaType Type;

    class Collection {
    public:
        Collection();
        Collection(const Collection& other);
        Collection& operator=(const Collection& other);
        virtual ~Collection();

        // Returns the index of the new entry.
        int Add(const boost::shared_ptr<Part>& part);
        // Later entries move down; outside the collection nothing changes.
        // Returns the count.
        int RemoveAt(int index);
        void Clear();
        // Null outside 0 .. Count - 1.
        boost::shared_ptr<Part> operator[](int index) const;

    private:
        std::vector<boost::shared_ptr<Part>> m_items;
        int m_count = 0;

    public:
        const int* const Count;
    };
};

} // namespace Voxtal
