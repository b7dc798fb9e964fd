foldersTree = gFld("C:\\docs\\","C:\\new")
// Linkarbor: the strings below use JavaScript escapes
   insDoc(foldersTree,gLnk(0,"say \"hi\"","a\u0041"))
