#pragma once

// Expansions of a family's entry list, so that the list alone says which entries every instruction
// set exports. A list is a macro LIST(X, ...) with one line per entry,
//     X(field, entry, result, parameters, call, __VA_ARGS__)
// field: the member of the family's build table; entry: the exported name before the set's suffix
// (vecZero becomes vecZero_AVX); result and parameters: the signature; call: the body's call,
// written with the parameters' names and looked up in the set's own namespace.

// A member of the build table: a pointer to the entry.
#define MELVORA_ENTRY_FIELD(field, entry, result, parameters, call, ...) result(*field) parameters;

// The declaration of a set's entry: MELVORA_ENTRY_DECLARATION under LIST(..., suffix).
#define MELVORA_ENTRY_DECLARATION(field, entry, result, parameters, call, suffix) result entry##suffix parameters;

// The definition of a set's entry, outside the set's anonymous namespace so that the entry alone
// has external linkage: MELVORA_ENTRY_DEFINITION under LIST(..., suffix, setNamespace).
#define MELVORA_ENTRY_DEFINITION(field, entry, result, parameters, call, suffix, setNamespace)                         \
    result entry##suffix parameters                                                                                    \
    {                                                                                                                  \
        using namespace setNamespace;                                                                                  \
        return call;                                                                                                   \
    }

// A set's entry in its build table's initialiser: MELVORA_ENTRY_ROW under LIST(..., suffix).
#define MELVORA_ENTRY_ROW(field, entry, result, parameters, call, suffix) .field = entry##suffix,
