// Lookup-list loaders and their statement catalogues live in this folder.
