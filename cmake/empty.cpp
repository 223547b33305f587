// Torvanes.dlo is built from the torvanes_code archive; this unit only gives the target a source.
