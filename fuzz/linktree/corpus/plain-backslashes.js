foldersTree = gFld("C:\docs\","C:\new")
   insDoc(foldersTree,gLnk(1,"go","a/go?u=http://b/x"))
   aux1 = insFld(foldersTree, gFld("\u0041",""))
      aux5 = insFld(aux4, gFld("orphan",""))
