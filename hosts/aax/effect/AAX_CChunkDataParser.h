#pragma once

// Builds the data of a state chunk from typed, named entries and reads such data back.
//
// Data: the word 01 01 01 01, then entries, each at a multiple of 4: a two-character type prefix
// ("f_", "l_", "d_", "s_", "r_") and the name with its NUL, zero padding to 4, then the value, most
// significant byte first ("d_" 8 bytes, "f_"/"l_"/"s_" 4, "r_" the text and its NUL padded to 4).
//
// Reading trusts nothing of the record but the bytes its size field covers, and that field only up
// to `maxDataSize`: a record that is short, cut inside an entry, claims a negative or huge size, or
// holds a name or text without its NUL yields no entries at all and is reported as malformed, so a
// reader of the entries changes nothing. An entry whose prefix letter is unknown is kept as a type-0 entry without a
// value. One thread at a time; allocates while it puts and parses.

#include "hosts/aax/effect/AAX_ChunkRecord.h"
#include "hosts/aax/text/AAX_CString.h"

#include <cstdint>
#include <vector>

struct AAX_CChunkField
{
    enum Type : std::int32_t
    {
        unknown = 0,
        floatValue = 1,
        int32Value = 2,
        doubleValue = 3,
        int16Value = 4,
        textValue = 5
    };

    std::int32_t type = unknown;
    AAX_CString name;              // without the prefix
    std::uint64_t numericBits = 0; // a double's bits for type 3, else the value's 32 bits
    AAX_CString text;              // type 5
};

class AAX_CChunkDataParser
{
public:
    static constexpr std::int32_t overflowResult = -333;
    // Far above any chunk of this effect's controls (about 1 KiB), far below anything a host could
    // not have allocated: a larger size field is taken as corrupt.
    static constexpr std::int32_t maxDataSize = 1 << 24;
    static constexpr std::uint32_t headerWord = 0x01010101;

    AAX_CChunkDataParser() = default;
    virtual ~AAX_CChunkDataParser() = default;

    void PutDouble(const char* name, double value);
    void PutInt32(const char* name, std::int32_t value);
    void PutString(const char* name, const AAX_CString& text);
    void Reset();

    std::int32_t LocateName(const AAX_CString& name);
    bool ReadDouble(const char* name, double* value);
    bool ReadInt32(const char* name, std::int32_t* value);
    bool ReadString(const char* name, AAX_IString* text);

    // The data size of the entries; -1 when it would not fit a signed 32-bit size.
    std::int32_t MeasureChunkData() const;
    // Writes the data and the size field: 0, or -333 when the entries do not fit the measured size.
    std::int32_t GetChunkData(AAX_ChunkRecord* record) const;
    // Replaces the entries with the record's and takes its version. False, with no entries, when the
    // data is not a well-formed chunk (a bare header word of size 4 is well-formed and empty).
    bool ParseChunkData(const AAX_ChunkRecord* record);

    std::int32_t ChunkVersion() const noexcept { return chunkVersion; }
    const std::vector<AAX_CChunkField>& Entries() const noexcept { return entries; }

private:
    const AAX_CChunkField* findTyped(const char* name, std::int32_t type);

    std::int32_t searchPosition = -1;
    std::int32_t chunkVersion = -1;
    std::vector<AAX_CChunkField> entries;
};
