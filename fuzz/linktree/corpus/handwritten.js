var foldersTree = gFld("Links </script><!--","start.html")
foldersTree.treeID = "t1"
USETEXTLINKS = 1
   var aux1 = insFld(foldersTree, gFld("News <\/b>","news.html"))
aux1.xID = "news"
note = "insDoc(aux1,gLnk(0,\"x\",\"y\"))"
      insDoc(aux1,gLnk(1,"Daily \u003C!--","http://news/daily.html"))
