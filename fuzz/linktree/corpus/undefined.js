foldersTree = gFld("r","")
   aux1 = insFld(aux9, gFld("orphan",""))
   insDoc(aux4,gLnk(1,"stray","s"))
   auxX = insFld(foldersTree, gFld("bad",""))
