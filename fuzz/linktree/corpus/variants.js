foldersTree=gFld( "r" , "u" );
	aux12 = insFld(aux11, gFld("deep \"q\" \\ \u00e9","x"))
insDoc( aux12 , gLnk( 2 , "aux test" , "http://a/b" ) )

