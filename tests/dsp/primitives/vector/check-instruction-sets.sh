#!/usr/bin/env bash
# Disassembles an archive and fails when a build's object holds an instruction of a later set than
# its own: an SSE2 object nothing of SSE3 or later; an SSE3 object nothing of SSSE3, SSE4.x or AVX;
# an SSE4.1 object nothing of SSE4.2 or AVX; an AVX object nothing of AVX2, FMA, F16C or AVX-512.
# Bit-manipulation, POPCNT and MOVBE instructions count as later for every build. Nor may an object define a weak
# function (an inline or template function with external linkage): the linker keeps one copy of
# such a function for the whole program, which could be another build's (unless every object is
# judged as sse2, the baseline that all code is compiled for).
# Usage: check-instruction-sets.sh OBJDUMP ARCHIVE [OBJECT SET]... [-- OBJECT SYMBOL...] with SET one
# of sse2, sse3, sse41, avx; without pairs, the vector primitives' four objects, whose entry points
# are also looked for. After --, functions that must be defined in OBJECT, where its set's check
# covers them. The first avx object proves the rules engage.
set -euo pipefail
objdump_tool=$1
archive=$2
shift 2
primitives_archive=false
if [ $# -eq 0 ]; then
  primitives_archive=true
  set -- PrimitivesSse3.cpp.o sse3 PrimitivesSse41.cpp.o sse41 PrimitivesAvx.cpp.o avx PrimitivesSse2.cpp.o sse2
fi

# "object<TAB>mnemonic<TAB>operands" for every instruction of the archive, prefixes dropped; written
# once, since the listing of a sanitized archive runs to hundreds of thousands of lines.
table=$(mktemp)
trap 'rm -f "$table"' EXIT
"$objdump_tool" -d --no-show-raw-insn "$archive" |
  awk -F'\t' '
    /^[^ \t].*:[ \t]+file format/ { object = $0; sub(/:.*/, "", object); next }
    /^[ \t]+[0-9a-f]+:\t/ {
      n = split($2, word, " ")
      i = 1
      while (i < n && word[i] ~ /^(rep|repz|repnz|repe|repne|lock|notrack|bnd|data16|addr32|cs|ds|es|ss|fs|gs)$/) i++
      operands = ""
      for (j = i + 1; j <= n; j++) operands = operands " " word[j]
      print object "\t" word[i] "\t" operands
    }' >"$table"

status=0
# One pass over the table for the object: its instructions that a build for the set must not hold.
# "check" reports them with their counts and fails when there are any; "engages" only succeeds when
# there are some.
judge() {
  local mode=$1 object=$2 set=$3
  awk -F'\t' -v mode="$mode" -v object="$object" -v set="$set" -v archive="$archive" '
    function any(pattern) { return $2 ~ pattern }
    $1 != object { next }
    {
      own++
      bit_manipulation = any("^(andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|rorx|sarx|shlx|shrx|tzcnt|lzcnt|popcnt|movbe)$")
      ssse3 = any("^(pabs[bwd]|palignr|ph(add|sub)(w|d|sw)|pmaddubsw|pmulhrsw|pshufb|psign[bwd])$")
      sse41 = any("^(blendv?p[sd]|dpp[sd]|extractps|insertps|movntdqa|mpsadbw|packusdw|pblendvb|pblendw|pcmpeqq|pextr[bdq]|phminposuw|pinsr[bdq]|pm(ax|in)(sb|sd|ud|uw)|pmov[sz]x[bwd][wdq]|pmuldq|pmulld|ptest|round[ps][sd])$")
      sse42 = any("^(pcmp[ei]str[im]|pcmpgtq|crc32[bwlq]?)$")
      sse3 = any("^(addsubp[sd]|haddp[sd]|hsubp[sd]|movshdup|movsldup|movddup|lddqu|fisttp[slq]?|monitor|mwait)$")
      vex = any("^v")
      fma_f16c = any("^(vf(n)?m(add|sub|addsub|subadd)[0-9]|vcvtph2ps|vcvtps2ph)")
      avx2 = any("^(vpbroadcast|vbroadcasti128|vperm2i128|vperm[dq]$|vpermp[sd]$|vinserti128|vextracti128|vpmaskmov|vps[lr][la]vd|vpsllvq|vpsrlvq|vpgather|vgather|vpblendd)") \
             || ($2 ~ /^vp/ && $2 !~ /^(vptest|vperm2f128|vpermilp[sd])$/ && $3 ~ /%ymm/) \
             || ($2 ~ /^vbroadcasts[sd]$/ && $3 ~ /^ *%xmm/)
      avx512 = ($3 ~ /%zmm|%k[0-7]|\{/) || any("^(kmov|kand|kor|kxor|knot|kshift|kortest|ktest|vpternlog|vpcompress|vpexpand|vcompress|vexpand)")

      later = bit_manipulation || sse42
      if (set == "sse2") later = later || sse3 || ssse3 || sse41 || vex
      else if (set == "sse3") later = later || ssse3 || sse41 || vex
      else if (set == "sse41") later = later || vex
      else later = later || fma_f16c || avx2 || avx512
      if (later) offending[$2 $3]++
    }
    END {
      if (mode == "engages") exit length(offending) == 0
      if (own == 0) { print object ": not found in " archive ", or empty"; exit 1 }
      if (length(offending) == 0) { print object ": " own " instructions, none beyond " set; exit 0 }
      print object ": instructions beyond " set ":"
      for (instruction in offending) printf "%7d   %s\n", offending[instruction], instruction
      exit 1
    }' "$table"
}
check() {
  judge check "$1" "$2" || status=1
}

# Functions that the callers expect in a build's object, where the check of its set covers them.
defines() {
  local object=$1 symbol=$2
  if ! "$objdump_tool" -t "$archive" | awk -v o="$object" -v s="$symbol" '
      /^In archive/ { next }
      /:[ \t]+file format/ { current = $1; sub(/:$/, "", current); next }
      current == o && $NF == s && $2 == "g" && $(NF - 2) == ".text" { found = 1 }
      END { exit !found }'; then
    echo "$object: does not define $symbol"
    status=1
  fi
}

avx_object=""
baseline_only=true
while [ $# -ge 2 ] && [ "$1" != -- ]; do
  check "$1" "$2"
  if [ "$2" != sse2 ]; then baseline_only=false; fi
  if [ "$2" = avx ] && [ -z "$avx_object" ]; then avx_object=$1; fi
  shift 2
done
if [ "${1:-}" = -- ] && [ $# -ge 2 ]; then
  defining_object=$2
  shift 2
  for symbol in "$@"; do
    defines "$defining_object" "$symbol"
  done
fi
if $primitives_archive; then
  defines PrimitivesAvx.cpp.o _Z13copyBytes_AVXPKvPvi
  defines PrimitivesAvx.cpp.o _Z9moveBytesPKvPvi
  # The packed multiply-add, the complex dispatch's magnitude and phase below the SSE3 level, and the
  # constant multiply of the real FFT's build for the SSE2 level.
  for symbol in _Z21tvrfMulAddPacked_SSE2PfPKfS1_i _Z17vecMagnitude_SSE2PKfPfi _Z13vecPhase_SSE2PKfPfi \
                _Z16vecMulConst_SSE2fPfi; do
    defines PrimitivesSse2.cpp.o "$symbol"
  done
  # The group division and float-pair sums that the primitive variants call.
  for symbol in _Z15divKernel_SSE41Dv4_fS_S_Ri _Z18vecSumKernel_SSE41RPKfl _Z26vecSumKernel_Aligned_SSE41RPKfl; do
    defines PrimitivesSse41.cpp.o "$symbol"
  done
  for symbol in _Z14divKernel_SSE3Dv4_fS_S_Ri _Z17vecSumKernel_SSE3RPKfl _Z25vecSumKernel_Aligned_SSE3RPKfl; do
    defines PrimitivesSse3.cpp.o "$symbol"
  done
fi

# An archive of baseline code alone (every object judged as sse2) has no other build to mix with.
weak=$("$objdump_tool" -t "$archive" | awk '$2 == "w" && $3 == "F" {print "  " $NF}')
if ! $baseline_only && [ -n "$weak" ]; then
  echo "weak functions, which the linker may merge across builds:"
  echo "$weak"
  status=1
fi

# The rules must engage: judged as an SSE4.1 build, the AVX object is full of later instructions,
# and judged as an SSE2 build, the primitives' SSE3 object holds SSE3 ones.
if [ -n "$avx_object" ] && ! judge engages "$avx_object" sse41; then
  echo "$avx_object: no AVX instruction recognised; the classification is broken"
  status=1
fi
if $primitives_archive && ! judge engages PrimitivesSse3.cpp.o sse2; then
  echo "PrimitivesSse3.cpp.o: no SSE3 instruction recognised; the classification is broken"
  status=1
fi
exit $status
