#include "EmbeddedResource.h"

#include "BinaryData.h"

#include <cstring>

const char* findEmbeddedResource (const char* fileName, int& sizeInBytes)
{
    sizeInBytes = 0;

    if (fileName == nullptr)
        return nullptr;

    // BinaryData names its entries after mangled identifiers; the original
    // file names are the stable keys.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const char* original = BinaryData::originalFilenames[i];

        if (original != nullptr && std::strcmp (original, fileName) == 0)
            return BinaryData::getNamedResource (BinaryData::namedResourceList[i], sizeInBytes);
    }

    return nullptr;
}
