# The fuzz corpus's Multi/Sub shots and the file they reference, into the work folder: one as
# saved, one damaged (a slot count of ten million, an id entry for slot -2147483648).
corpus=$(dirname "$0")/../../../fuzz/corpus
cp "$corpus/asset_multisub.tvh" "$corpus/helper_shot_multisub.tvh" \
    "$corpus/helper_shot_multisub_damaged.tvh" .
