program orbit
  implicit none
  real :: x
  x = 1.0
	x = x + vel
  print *, x
end program orbit
