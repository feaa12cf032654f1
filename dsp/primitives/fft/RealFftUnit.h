// The body of one build of the real FFT, the same for every build. A build's unit includes it once,
// inside its own namespace's anonymous namespace (so nothing here can reach another build through
// the linker), after defining there:
// - L, its lanes;
// - RealFftTraits, its settings (the bodies read them as B):
//   plan, the rule its plans follow; firstOrder .. lastOrder, the real orders it serves;
//   complexLimit, the largest order on a complex kernel; lastCoreOrder, the last order of the
//   direct core, the large-order transform above it; leafLimit, the largest row order of the
//   large transform's block kernels; blockedFrom, the first complex order of the blocked bit
//   reversal; rowBits(m) and tileBits(m), the large transform's split of 2^m values into
//   2^rowBits(m) rows combined 2^tileBits(m) values at a time; twoLevelOrder, the first order with
//   two-level spectrum tables; areaAlignment, in bytes; widensGroups (pass 2 is the build's own
//   widenPass<S>, and passes 1 and 2 may run in one sweep); blockedSpectrumTables;
//   mulConst(c, p, n), its constant multiply; firstPassStep, the values a step of the block
//   kernels' pass 1; prefetchAhead (bytes, 0 for none) and prefetchLines, the lines a step;
//   permutedBlockOrder, the one real order that runs the plain permutation and one block kernel
//   (-1 for none); copyFirstFrom, the order from which a permutation into another buffer copies
//   first, copyPieceBytes at a time; copy(s, d, n), its byte copy;
// - MELVORA_REAL_FFT_BYTES, the header of its byte kernels (zeroing, and the copy's body if the
//   settings only declare it);
// - optionally MELVORA_REAL_FFT_OWN_PASSES, a header of passes of its own, read right after the
//   shared ones.
// Before its namespace the unit includes what the bodies use: the intrinsics, the fft and vector
// list headers, the platform queries and <algorithm>, <array>, <cmath>, <cstddef>, <cstdint>,
// <cstring>. After it, it defines its list entries (MELVORA_DEFINE_REAL_FFT...).

using B = RealFftTraits;

#include "dsp/primitives/fft/RealFftPasses.h"
#ifdef MELVORA_REAL_FFT_OWN_PASSES
#include MELVORA_REAL_FFT_OWN_PASSES
#endif
#include "dsp/primitives/fft/RealFftCore.h"
#include "dsp/primitives/fft/RealFftTables.h"
#include "dsp/primitives/fft/RealFftSpectrum.h"
#include "dsp/primitives/fft/RealFftLargeSetup.h"
#include "dsp/primitives/fft/RealFftPermutation.h"
#include "dsp/primitives/fft/RealFftLarge.h"
#include "dsp/primitives/fft/RealFftSmallKernels.h"
constexpr auto fftSmallKernels = smallKernelRows<L, B::complexLimit>();
#include "dsp/primitives/fft/RealFftSmallOrders.h"
#include MELVORA_REAL_FFT_BYTES
#include "dsp/primitives/fft/RealFftEntries.h"

#undef MELVORA_REAL_FFT_OWN_PASSES
#undef MELVORA_REAL_FFT_BYTES
