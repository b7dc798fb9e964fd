foldersTree = gFld("Café","")
   insDoc(foldersTree,gLnk(0,"Ã","C:\links\a.html"))