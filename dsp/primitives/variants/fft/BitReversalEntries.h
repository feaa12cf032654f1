// The bit-reversal kernels of one build, from its bodies (BitReversalBodies.h in namespace
// BUILD_NAMESPACE). Included at file scope with BUILD_SUFFIX (AVX, SSE41 or SSE3) and
// BUILD_NAMESPACE defined; each entry ends with the build's BUILD_NAMESPACE::B::leave().

#define MELVORA_ENTRY_NAME(name, suffix) name##_##suffix
// The name passes through a second macro so that BUILD_SUFFIX is expanded before ## pastes. With
// BUILD_SUFFIX defined as SSE3, (fftX, BUILD_SUFFIX) becomes fftX_SSE3 rather than
// fftX_BUILD_SUFFIX.
#define MELVORA_ENTRY(name, suffix) MELVORA_ENTRY_NAME(name, suffix)
// An in-place entry hands its three arguments unchanged to the body in the build's namespace. It
// calls B::leave() only after the body has returned.
#define MELVORA_IN_PLACE(name, body)                                                     \
    void MELVORA_ENTRY(name, BUILD_SUFFIX)(void* data, std::int64_t n, const std::int32_t* table) \
    {                                                                                    \
        BUILD_NAMESPACE::body(data, n, table);                                           \
        BUILD_NAMESPACE::B::leave();                                                     \
    }
// The out-of-place form works the same way, with source and destination passed through in order.
#define MELVORA_COPY(name, body)                                                                           \
    void MELVORA_ENTRY(name, BUILD_SUFFIX)(const void* src, void* dst, std::int64_t n, const std::int32_t* table) \
    {                                                                                                      \
        BUILD_NAMESPACE::body(src, dst, n, table);                                                         \
        BUILD_NAMESPACE::B::leave();                                                                       \
    }

// Entries that differ only by suffix share one body of the same width: _W32 and _W32_B, and _W64
// and _W64_A16. The bodies match those named in FftVariantKernels.h's bit-reversal list.
MELVORA_IN_PLACE(fftBitReverseSwapKernel_W32, swapPairsInPlace<4>)
MELVORA_IN_PLACE(fftBitReverseSwapKernel_W32_B, swapPairsInPlace<4>)
MELVORA_IN_PLACE(fftBitReverseSwapKernel_W64, swapPairsInPlace<8>)
MELVORA_IN_PLACE(fftBitReverseSwapKernel_W64_A16, swapPairsInPlace<8>)
MELVORA_IN_PLACE(fftBitReverseSwapKernel_W128, swapPairsInPlace<16>)
MELVORA_COPY(fftBitReverseSwapCopyKernel_W32, swapPairsCopy<4>)
MELVORA_COPY(fftBitReverseSwapCopyKernel_W64, swapPairsCopy<8>)
MELVORA_IN_PLACE(fftBitReverseBlockKernel_W32, blocksInPlace<4>)
MELVORA_IN_PLACE(fftBitReverseBlockKernel_W64, blocksInPlace<8>)
MELVORA_IN_PLACE(fftBitReverseBlockKernel_W128, blocksInPlace<16>)
MELVORA_COPY(fftBitReverseBlockCopyKernel_W32, blocksCopy<4>)
MELVORA_COPY(fftBitReverseBlockCopyKernel_W64, blocksCopy<8>)
MELVORA_COPY(fftBitReverseBlockCopyKernel_W128, blocksCopy<16>)

#undef MELVORA_IN_PLACE
#undef MELVORA_COPY
#undef MELVORA_ENTRY
#undef MELVORA_ENTRY_NAME
