foldersTree = gFld("Links","start.html")
   aux1 = insFld(foldersTree, gFld("News","news.html"))
      insDoc(aux1,gLnk(1,"Daily","news/daily.html"))
   insDoc(foldersTree,gLnk(0,"Home","home.html"))
