#!/usr/bin/env bash
# Checks the card images that the simulated formats left behind with fsck.fat,
# which reads a volume, not a partitioned card: the first partition is copied out.
set -euo pipefail
dir=$1
shift
part=$(mktemp)
trap 'rm -f "$part"' EXIT
for name in "$@"; do
    image=$dir/$name
    [ -f "$image" ] || { echo "$name: not written"; exit 1; }
    start=$(od -An -t u4 -j 454 -N 4 "$image" | tr -d ' ')
    dd if="$image" of="$part" bs=1M iflag=skip_bytes skip=$((start * 512)) conv=sparse status=none
    echo "== $name (partition at sector $start)"
    fsck.fat -n "$part"
done
