# Both referenced files go missing.
mv asset.max asset.keep
mv props.max props.keep
