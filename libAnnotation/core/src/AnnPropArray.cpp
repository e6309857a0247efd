/*
 * Deletes the records an array owns and leaves it empty.
 */
#include "AnnPropArray.h"

void DeleteAnnPropArray(CAtlArray<CAnnProp*>& records)
{
    for (size_t i = 0; i < records.GetCount(); ++i) {
        delete records[i];
        records[i] = nullptr;
    }
    records.RemoveAll();
}
