foldersTree = gFld("Root \"r\"","a\\b")
   aux1 = insFld(foldersTree, gFld("two\r\nlines \u2028 😀 \ud800",""))
      insDoc(aux1,gLnk(2,"\"));evil=2;//","u"))
