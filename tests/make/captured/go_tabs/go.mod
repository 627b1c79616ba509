module example.com/tabs

go 1.19
